#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/powershell.h"
#include "scratch.h"

namespace quorvelin::platform {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

class PowerShellRunner : public ::testing::Test {
 protected:
  // Points the runner at a shell script standing in for PowerShell.
  void use_program(const std::string& body) {
    program_env_.set(scratch_.program("fake-powershell", "#!/bin/sh\n" + body).string());
  }

  TempFolder scratch_;
  ScopedEnv program_env_{"QUORVELIN_POWERSHELL"};
};

TEST_F(PowerShellRunner, PassesTheFourArgumentsUnchanged) {
  use_program(R"(for a in "$@"; do printf '[%s]' "$a"; done)");
  const std::string script = R"(Write-Output "a \"quoted\" C:\path\\ with 'single' & $x")";
  auto ran = run_powershell(script);
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->standard_output, "[-NoProfile][-NonInteractive][-Command][" + script + "]");
  EXPECT_EQ(ran->status, 0u);
}

TEST_F(PowerShellRunner, ReturnsTheExitStatusAndBothOutputsAsTheyCame) {
  use_program("printf 'out\\r\\n\\377'; printf 'err\\376' >&2; exit 3");
  auto ran = run_powershell("x");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->status, 3u);
  EXPECT_EQ(ran->standard_output, "out\r\n\xff");
  EXPECT_EQ(ran->standard_error, "err\xfe");
}

TEST_F(PowerShellRunner, DrainsLargeOutputOnBothStreams) {
  use_program("head -c 3000000 /dev/zero >&2; head -c 3000000 /dev/zero");
  auto ran = run_powershell("x");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->standard_output.size(), 3000000u);
  EXPECT_EQ(ran->standard_error.size(), 3000000u);
}

TEST_F(PowerShellRunner, ChildGetsAnEmptyInputAndNoOtherDescriptor) {
  // A socket opened without close-on-exec, as a listener of ours might be.
  int leaked = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(leaked, 0);
  use_program("cat; ls /proc/self/fd | sort -n | tr '\\n' ' '");
  auto ran = run_powershell("x");
  ::close(leaked);
  ASSERT_TRUE(ran) << ran.error();
  // 0, 1, 2 and the folder ls itself opened; the input gave nothing.
  EXPECT_EQ(ran->standard_output, "0 1 2 3 ");
}

TEST_F(PowerShellRunner, MissingProgramFailsWithTheReason) {
  program_env_.set((scratch_.path() / "no-such-powershell").string());
  auto ran = run_powershell("x");
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().rfind("Failed to run PowerShell: ", 0), 0u) << ran.error();
  EXPECT_NE(ran.error().find("No such file or directory"), std::string::npos) << ran.error();

  auto started = start_powershell("x");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().find("Failed"), std::string::npos) << started.error();
}

// With nothing configured, the program found on PATH is the one the gate counted and the runner
// starts: "pwsh" alone must not leave the runner asking for "powershell".
TEST_F(PowerShellRunner, UnconfiguredRunsTheProgramFoundOnThePath) {
  ScopedEnv path{"PATH"};
  program_env_.unset();
  const auto folder = scratch_.path() / "bin";
  std::filesystem::create_directories(folder);
  struct Case {
    std::vector<std::string> present;
    std::string runs;
  };
  const Case cases[] = {
      {{"pwsh"}, "pwsh"}, {{"powershell"}, "powershell"}, {{"pwsh", "powershell"}, "powershell"}};
  for (const Case& each : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& name : each.present) {
      std::ofstream(folder / name) << "#!/bin/sh\nprintf " << name << "\n";
      std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
    }
    path.set(folder.string());
    EXPECT_TRUE(powershell_present());
    auto ran = run_powershell("x");
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(ran->standard_output, each.runs);
  }
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(powershell_present());
  auto missing = run_powershell("x");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("powershell: "), std::string::npos) << missing.error();
}

TEST(EscapePowerShellLiteral, DoublesEverySingleQuoteKind) {
  struct Case {
    std::string text, escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"C:\\Users\\ana\\ca.pem", "C:\\Users\\ana\\ca.pem"},
      {"O'Brien", "O''Brien"},
      {"a''b", "a''''b"},
      {"O\u2019Brien", "O\u2019\u2019Brien"},
      {"\u2018x\u201A\u201B", "\u2018\u2018x\u201A\u201A\u201B\u201B"},
      {"\u201Cdouble\u201D \"quotes\"", "\u201Cdouble\u201D \"quotes\""},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_powershell_literal(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace quorvelin::platform
