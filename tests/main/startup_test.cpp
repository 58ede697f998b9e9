/*
 * Runs the fault-hook build of the program once per start-up fault through a shell, then checks
 * its exit status and that the expected message is somewhere in its output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  int status;
  std::string output;  // standard output and standard error together
};

// Starts the program with fault hooks and collects what it prints until it ends.
ProgramRun run_with_fault(const std::string& fault) {
  // The fault name goes into the command unquoted, so it has to be a single plain shell word.
  // Input comes from /dev/null, so the program cannot wait on the terminal.
  std::string command = "env QUORVELIN_FAULT=" + fault + " XDG_DATA_HOME=/tmp " +
                        QUORVELIN_FAULT_HOOKS_PROGRAM + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  int status = ::pclose(pipe);
  // Only a normal exit has an exit status; an end by signal becomes -1, which cannot match 101.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Startup, EachStartUpFailureEndsWithStatus101) {
  struct Case {
    const char* fault;
    const char* message;
  };
  const Case cases[] = {
      {"repair-thread", "failed to spawn thread: "},
      {"context-thread", "unable to create thread with 8MiB stack: "},
      {"context", "the generated context failed during its creation"},
      {"shell-run", "error while running the application: "},
  };
  for (const auto& c : cases) {
    ProgramRun run = run_with_fault(c.fault);
    EXPECT_EQ(run.status, 101) << c.fault << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.fault << ": " << run.output;
  }
}

}  // namespace
