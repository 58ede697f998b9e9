#include "platform/restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvelin::platform {
namespace {

void close_descriptors_on_exec() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;
  int own = dirfd(folder);
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || fd <= 2 || fd == own) continue;
    int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  closedir(folder);
}

}  // namespace

const std::filesystem::path& executable_path() {
  static const std::filesystem::path path = [] {
    std::error_code error;
    auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : resolved;
  }();
  return path;
}

Failure restart_program(const std::vector<std::string>& arguments) {
  const std::filesystem::path& program = executable_path();
  if (program.empty()) return fail("cannot find the program's own file");
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  close_descriptors_on_exec();
  execv(name.c_str(), argv.data());
  return fail(std::string("cannot restart the program: ") + std::strerror(errno));
}

}  // namespace quorvelin::platform
