/*
 * Keeps one program per data folder with a file lock, and lets a later start reach the holder over
 * a local socket. take gets the lock without waiting; its holder may then call
 * listen_for_later_starts and answer each connection with take_request. A start that gets no lock
 * calls ask_to_come_forward, which connects and waits for the one-byte answer.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/app_data_dir.h"

namespace quorvelin::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.socket";

// The socket's address; false when the path is too long for one.
bool socket_address(const fs::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // A path of exactly the array's size is refused too, since the terminating zero needs a byte.
  if (text.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

Expected<std::optional<InstanceLock>> InstanceLock::take(const fs::path& data_folder) {
  if (auto error = create_private_folder(data_folder))
    return fail("cannot create " + data_folder.string() + ": " + error.message());
  const fs::path path = data_folder / kLockName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot open " + path.string() + ": " + std::strerror(errno));
  // The lock belongs to the open descriptor, so the kernel drops it when the process ends, even by
  // a crash. The file itself stays behind and means nothing without the lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    int error = errno;
    ::close(fd);
    // An empty optional means another program holds the lock; it is not an error.
    if (error == EWOULDBLOCK) return std::optional<InstanceLock>();
    return fail("cannot lock " + path.string() + ": " + std::strerror(error));
  }
  return std::optional<InstanceLock>(InstanceLock(fd, data_folder / kSocketName));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)),
      listen_fd_(std::exchange(other.listen_fd_, -1)),
      socket_path_(std::move(other.socket_path_)) {}

// Swapping hands this object's old descriptors to `other`, whose destructor closes them.
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  std::swap(lock_fd_, other.lock_fd_);
  std::swap(listen_fd_, other.listen_fd_);
  std::swap(socket_path_, other.socket_path_);
  return *this;
}

InstanceLock::~InstanceLock() {
  // The socket file is removed while the lock is still held. The other way round, a new holder
  // could already have made its own socket there, and this would delete it. A moved-from object
  // has -1 in both fields and does nothing.
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    std::error_code ignored;
    fs::remove(socket_path_, ignored);
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

int InstanceLock::listen_for_later_starts() {
  if (listen_fd_ >= 0) return listen_fd_;
  sockaddr_un address;
  if (!socket_address(socket_path_, address)) return -1;
  // Non-blocking, so that take_request returns at once when the waiting peer has already gone.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Whoever made a socket file here before ended: this program holds the lock.
  ::unlink(address.sun_path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  // Set only once everything has worked, so a failed call can be repeated.
  listen_fd_ = fd;
  return listen_fd_;
}

void InstanceLock::take_request() {
  // The connection is itself the request; nothing is read from it.
  int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return;
  char answer = 'y';
  (void)!::write(peer, &answer, 1);
  ::close(peer);
}

bool ask_to_come_forward(const fs::path& data_folder) {
  sockaddr_un address;
  if (!socket_address(data_folder / kSocketName, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // connect succeeds as soon as the system queues the connection, even if the holder is not taking
  // requests, so the wait for its answer is limited to two seconds.
  timeval limit{.tv_sec = 2, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  bool answered = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    char answer = 0;
    // A connection closed without an answer reads 0 and a timeout reads -1; both count as no
    // answer.
    answered = ::read(fd, &answer, 1) == 1;
  }
  ::close(fd);
  return answered;
}

}  // namespace quorvelin::platform
