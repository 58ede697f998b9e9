#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch.h"

extern char** environ;

namespace {

// Starts the program serving on a free port with `extra` in its environment, and collects its
// standard output and error until all `wanted` texts have come or `patience` has passed.
std::string run_until(const std::vector<std::string>& extra, const std::vector<std::string>& wanted,
                      std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = QUORVELIN_FAULT_HOOKS_PROGRAM;
  std::vector<char*> argv{program.data(), const_cast<char*>("--serve"), const_cast<char*>("--port"),
                          const_cast<char*>("0"), nullptr};
  pid_t child = -1;
  posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);

  std::string output;
  auto seen_all = [&] {
    for (const auto& text : wanted)
      if (output.find(text) == std::string::npos) return false;
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!seen_all() && std::chrono::steady_clock::now() < deadline) {
    pollfd watched{ends[0], POLLIN, 0};
    if (::poll(&watched, 1, 200) <= 0) continue;
    char buffer[4096];
    ssize_t count = ::read(ends[0], buffer, sizeof buffer);
    if (count <= 0) break;
    output.append(buffer, static_cast<std::size_t>(count));
  }
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(ends[0]);
  return output;
}

TEST(StartupRepair, AFailingRepairWritesOneLineAndTheProgramStarts) {
  quorvelin::testing::TempFolder scratch;
  const std::string line = "Failed to reconcile orphaned system proxy: Failed to run PowerShell: ";
  std::string output = run_until({"XDG_DATA_HOME=" + scratch.path().string(),
                                  "QUORVELIN_POWERSHELL=" + (scratch.path() / "absent").string()},
                                 {line, "Quorvelin is serving on http://127.0.0.1:"});
  EXPECT_NE(output.find("Quorvelin is serving on"), std::string::npos) << output;
  const auto at = output.find(line);
  ASSERT_NE(at, std::string::npos) << output;
  EXPECT_EQ(output.find(line, at + 1), std::string::npos) << output;
  EXPECT_NE(output.find('\n', at), std::string::npos) << output;
}

// The program started with no QUORVELIN_POWERSHELL and a PATH of one folder, which holds an
// executable `program` (leaving the file ran.txt when it is run, and failing) unless `program`
// is empty.
class StartupRepairByPath : public ::testing::Test {
 protected:
  std::string start(const std::string& program, const std::vector<std::string>& wanted,
                    std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    configured_.unset();
    const auto folder = scratch_.path() / "bin";
    std::filesystem::create_directories(folder);
    if (!program.empty()) {
      std::ofstream(folder / program)
          << "#!/bin/sh\n: > '" << ran_marker().string() << "'\nexit 1\n";
      std::filesystem::permissions(folder / program, std::filesystem::perms::owner_all);
    }
    path_.set(folder.string());
    return run_until({"XDG_DATA_HOME=" + scratch_.path().string()}, wanted, patience);
  }
  std::filesystem::path ran_marker() const { return scratch_.path() / "ran.txt"; }

 private:
  quorvelin::testing::TempFolder scratch_;
  quorvelin::testing::ScopedEnv configured_{"QUORVELIN_POWERSHELL"};
  quorvelin::testing::ScopedEnv path_{"PATH"};
};

TEST_F(StartupRepairByPath, WithoutAPowerShellNothingIsTriedOrWritten) {
  const std::string serving = "Quorvelin is serving on http://127.0.0.1:";
  const std::string failure = "Failed to reconcile orphaned system proxy";
  // The failure line, were it written, comes within moments of start-up.
  std::string output = start("", {serving, failure}, std::chrono::seconds(2));
  EXPECT_NE(output.find(serving), std::string::npos) << output;
  EXPECT_EQ(output.find(failure), std::string::npos) << output;
}

// The gate and the runner follow one rule: the pwsh the gate counted is the program the repair
// runs, not a "powershell" that is not there.
TEST_F(StartupRepairByPath, APwshAloneOnThePathIsTheProgramTheRepairRuns) {
  const std::string serving = "Quorvelin is serving on http://127.0.0.1:";
  const std::string failure = "Failed to run PowerShell";
  std::string output = start("pwsh", {serving, failure}, std::chrono::seconds(3));
  EXPECT_NE(output.find(serving), std::string::npos) << output;
  EXPECT_EQ(output.find(failure), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::exists(ran_marker()));
}

}  // namespace
