#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::size_t kReadPiece = 256 * 1024;

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// ::read, tried again when a signal cut it short.
ssize_t read_retrying(int fd, char* into, std::size_t count) {
  ssize_t read = 0;
  do read = ::read(fd, into, count);
  while (read < 0 && errno == EINTR);
  return read;
}

// nullopt: the file does not exist.
Expected<std::optional<std::string>> read_bounded(const std::filesystem::path& path,
                                                  std::size_t max_bytes, RoomFor spare) {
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

  // The size the file has now is read straight into the text, a piece at a time: each piece is
  // zeroed (as resizing must) just before the read fills it, while it is still in the cache, so
  // the text is written out to memory once, not zeroed whole and then filled.
  const auto size = static_cast<std::size_t>(info.st_size);
  std::string content;
  reserve_large(content, size + (spare ? std::min(spare(size), max_bytes - size) : 0));
  std::size_t filled = 0;
  while (filled < size) {
    const std::size_t piece = std::min(kReadPiece, size - filled);
    content.resize(filled + piece);
    const ssize_t read = read_retrying(file.fd, content.data() + filled, piece);
    if (read < 0) return fail(std::strerror(errno));
    if (read == 0) break;  // it shrank meanwhile
    filled += static_cast<std::size_t>(read);
  }
  content.resize(filled);
  if (filled < size) return std::optional<std::string>(std::move(content));

  // It may have grown meanwhile, or not tell its size (as files of /proc do).
  char chunk[65536];
  for (;;) {
    const ssize_t read = read_retrying(file.fd, chunk, sizeof chunk);
    if (read < 0) return fail(std::strerror(errno));
    if (read == 0) break;
    if (content.size() + static_cast<std::size_t>(read) > max_bytes) return too_large();
    content.append(chunk, static_cast<std::size_t>(read));
  }
  return std::optional<std::string>(std::move(content));
}

}  // namespace

Expected<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto content = read_bounded(path, max_bytes, nullptr);
  if (!content) return content.failure();
  if (!*content) return fail(std::strerror(ENOENT));
  return std::move(**content);
}

Expected<std::optional<std::string>> read_regular_file_if_present(const std::filesystem::path& path,
                                                                  std::size_t max_bytes,
                                                                  RoomFor spare) {
  return read_bounded(path, max_bytes, spare);
}

}  // namespace quorvelin::platform
