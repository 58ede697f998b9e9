#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/memory.h"

namespace quorvelin::platform {

namespace {

struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// nullopt: the file does not exist.
Expected<std::optional<std::string>> read_bounded(const std::filesystem::path& path,
                                                  std::size_t max_bytes) {
  // Without O_NONBLOCK a FIFO in the file's place would hold the open until a writer came.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
  auto too_large = [&] { return fail("file is larger than " + size_text(max_bytes)); };
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large();

  std::string content;
  reserve_large(content, static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t read = ::read(file.fd, chunk, sizeof chunk);
    if (read < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (read == 0) break;
    // The file may grow while it is read.
    if (content.size() + static_cast<std::size_t>(read) > max_bytes) return too_large();
    content.append(chunk, static_cast<std::size_t>(read));
  }
  return std::optional<std::string>(std::move(content));
}

}  // namespace

Expected<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto content = read_bounded(path, max_bytes);
  if (!content) return content.failure();
  if (!*content) return fail(std::strerror(ENOENT));
  return std::move(**content);
}

Expected<std::optional<std::string>> read_regular_file_if_present(const std::filesystem::path& path,
                                                                  std::size_t max_bytes) {
  return read_bounded(path, max_bytes);
}

}  // namespace quorvelin::platform
