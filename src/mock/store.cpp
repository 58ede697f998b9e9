#include "mock/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "json/writer.h"
#include "platform/app_data_dir.h"
#include "platform/regular_file.h"
#include "text/utf8.h"

namespace quorvelin::mock {

namespace {

std::string system_error_text(int error) {
  return std::strerror(error);
}

// Closes the descriptor when it goes, unless closed by hand first.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Removed when it goes, unless its path was cleared: a failed save leaves nothing behind to
// hold the disk's space.
struct TemporaryFile {
  FileDescriptor file;
  std::string path;
  ~TemporaryFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

Expected<std::optional<std::string>> load_store(const std::filesystem::path& folder) {
  // The store is the user's own data: no bound below what memory can hold. It is answered as a
  // JSON string: read with room to be quoted where it lies.
  auto content = platform::read_regular_file_if_present(
      folder / kStoreFileName, std::numeric_limits<std::size_t>::max(), json::quoting_room);
  if (!content || !*content) return content;
  if (!text::is_valid_utf8(**content)) return fail("stream did not contain valid UTF-8");
  return content;
}

Expected<void> save_store(const std::filesystem::path& folder, std::string_view data) {
  static std::mutex one_save_at_a_time;
  std::lock_guard lock(one_save_at_a_time);

  std::error_code error = platform::create_private_folder(folder);
  if (error) return fail(error.message());

  // A name of its own, created exclusively: nothing placed at a fixed name beforehand (a link,
  // a stale file) is ever followed or written through.
  std::string name = (folder / kStoreFileName).string() + ".tmp.XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(system_error_text(errno));
  TemporaryFile temporary{FileDescriptor{fd}, name};
  while (!data.empty()) {
    ssize_t written = ::write(temporary.file.fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(temporary.file.fd) != 0) return fail(system_error_text(errno));
  if (::close(temporary.file.release()) != 0) return fail(system_error_text(errno));

  std::filesystem::rename(temporary.path, folder / kStoreFileName, error);
  if (error) return fail(error.message());
  temporary.path.clear();
  return {};
}

}  // namespace quorvelin::mock
