#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace quorvelin::platform {
namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
  fs::path folder =
      fs::temp_directory_path() / ("quorvelin-lock-" + std::to_string(getpid())) / name;
  fs::remove_all(folder);
  return folder;
}

// Whether a child process (a second program) finds the lock of `folder` held.
bool held_by_another(const fs::path& folder) {
  pid_t child = fork();
  if (child == 0) {
    auto lock = InstanceLock::take(folder);
    _exit(lock && !*lock ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(InstanceLock, OneProgramPerDataFolderAndFreeAgainWhenItEnds) {
  const fs::path one = fresh_folder("one");
  const fs::path other = fresh_folder("other");
  {
    auto lock = InstanceLock::take(one);
    ASSERT_TRUE(lock) << lock.error();
    ASSERT_TRUE(*lock);
    EXPECT_TRUE(fs::is_directory(one));
    EXPECT_TRUE(held_by_another(one));
    EXPECT_FALSE(held_by_another(other));
  }
  EXPECT_FALSE(held_by_another(one));
  fs::remove_all(one.parent_path());
}

TEST(InstanceLock, ALaterStartAsksTheRunningOneToComeForward) {
  const fs::path folder = fresh_folder("forward");
  EXPECT_FALSE(ask_to_come_forward(folder)) << "nobody runs there yet";
  auto lock = InstanceLock::take(folder);
  ASSERT_TRUE(lock && *lock);
  // Holding the lock without a window (serving a browser): nobody answers.
  EXPECT_FALSE(ask_to_come_forward(folder));

  int fd = (*lock)->listen_for_later_starts();
  ASSERT_GE(fd, 0);
  std::thread running([&] {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 5000) == 1) (*lock)->take_request();
  });
  EXPECT_TRUE(ask_to_come_forward(folder));
  running.join();
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace quorvelin::platform
