/*
 * Accepts TCP connections on an ephemeral loopback port and runs the given callback for each on a
 * thread of its own. The acceptor registers descriptor and thread under mutex_; the connection
 * thread removes its descriptor and reports itself finished once the callback returns. stop() sets
 * the flag, shuts the registered descriptors down, then joins the acceptor before the connection
 * threads.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quorvelin::testing {
namespace {

sockaddr_in loopback_address() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds `fd` to an ephemeral port of 127.0.0.1 and returns the port.
std::uint16_t bind_ephemeral(int fd) {
  // sin_port is still zero here, which lets the kernel choose the port; getsockname then reads the
  // choice back.
  sockaddr_in address = loopback_address();
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

int listen_on_loopback(std::uint16_t& port, int backlog) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  port = bind_ephemeral(listener);
  ::listen(listener, backlog);
  return listener;
}

std::uint16_t unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port = bind_ephemeral(fd);
  ::close(fd);
  return port;
}

LoopbackServer::LoopbackServer(Serve serve)
    : serve_(std::move(serve)), listener_(listen_on_loopback(port_)) {
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stop();
}

std::string LoopbackServer::authority() const {
  return "127.0.0.1:" + std::to_string(port_);
}

int LoopbackServer::connections_accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

void LoopbackServer::stop() {
  if (stopping_.exchange(true)) return;
  {
    // Locking after the flag is set also means that a thread in wait_until_stopped has either seen
    // the flag or is already asleep when notify_all comes, so the wake-up is not lost.
    std::lock_guard lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  acceptor_.join();
  // No thread is added once the acceptor has ended.
  for (auto& [id, thread] : threads_) thread.join();
  ::close(listener_);
}

void LoopbackServer::wait_until_stopped() const {
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [&] { return stopping_.load(); });
}

void LoopbackServer::close_connection(int fd, bool reset) {
  if (reset) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else {
    ::shutdown(fd, SHUT_RDWR);
  }
  // An unconnected socket takes the number over (closing the connection's own), so that no new
  // connection gets it while stop() may still shut it down.
  int placeholder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::dup3(placeholder, fd, O_CLOEXEC);
  ::close(placeholder);
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop notice stopping_ even when no client connects.
    if (::poll(&ready, 1, 50) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked again under the lock: had stop() already gone through open_fds_, a descriptor added
    // now would not be shut down, and joining its thread could block.
    if (stopping_) {
      ::close(fd);
      return;
    }
    join_finished();
    int id = accepted_++;
    open_fds_.push_back(fd);
    threads_.emplace(id, std::thread([this, fd, id] { serve(fd, id); }));
  }
}

void LoopbackServer::join_finished() {
  // Joining under mutex_ cannot deadlock: a thread lists itself here as its last use of the lock.
  for (int id : finished_) {
    auto thread = threads_.find(id);
    thread->second.join();
    threads_.erase(thread);
  }
  finished_.clear();
}

void LoopbackServer::serve(int fd, int id) {
  serve_(fd);
  forget(fd, id);
}

void LoopbackServer::forget(int fd, int id) {
  std::lock_guard lock(mutex_);
  // Removed and closed under one lock, so stop() cannot shut down a number that the kernel has
  // since given to another socket.
  open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  finished_.push_back(id);
}

}  // namespace quorvelin::testing
