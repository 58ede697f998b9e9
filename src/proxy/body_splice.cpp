#include "proxy/body_splice.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/beast/http/error.hpp>
#include <cerrno>

namespace quorvelin::proxy {
namespace {

// Room for what one read of a fast server brings; the kernel may grant less.
constexpr int kPipeRoom = 1024 * 1024;

// A non-blocking pipe, closed with it.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
      ends_ = {-1, -1};
      return;
    }
    ::fcntl(ends_[1], F_SETPIPE_SZ, kPipeRoom);
    int room = ::fcntl(ends_[1], F_GETPIPE_SZ);
    room_ = room > 0 ? static_cast<std::size_t>(room) : 64 * 1024;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    for (int end : ends_)
      if (end >= 0) ::close(end);
  }

  bool open() const { return ends_[0] >= 0; }
  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  std::size_t room() const { return room_; }

 private:
  std::array<int, 2> ends_{};
  std::size_t room_ = 0;
};

sigset_t broken_pipe_only() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

void block_broken_pipes() {
  sigset_t set = broken_pipe_only();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// The SIGPIPE this thread raised and kept pending, taken away so that it reaches no one.
void drop_pending_broken_pipe() {
  sigset_t set = broken_pipe_only();
  timespec now{0, 0};
  while (sigtimedwait(&set, nullptr, &now) == SIGPIPE) {
  }
}

bool would_block() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

beast::error_code last_error() {
  return beast::error_code(errno, boost::system::system_category());
}

}  // namespace

awaitable<Spliced> splice_body(tcp::socket& from, tcp::socket& to, std::uint64_t length) {
  Spliced result;
  Pipe pipe;
  beast::error_code error;
  if (pipe.open()) from.non_blocking(true, error);
  if (!error && pipe.open()) to.non_blocking(true, error);
  if (!pipe.open() || error) {
    result.unavailable = true;
    co_return result;
  }
  block_broken_pipes();
  std::uint64_t left = length;  // still to take from the server
  std::size_t in_pipe = 0;
  // What the pipe holds still reaches the client when the server has failed.
  while (in_pipe > 0 || (left > 0 && !result.error)) {
    if (!to.is_open()) {
      result.client_gone = true;
      break;
    }
    bool server_waits = false;
    bool client_waits = false;
    if (left > 0 && !result.error && in_pipe < pipe.room()) {
      std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, pipe.room() - in_pipe));
      ssize_t n = from.is_open() ? ::splice(from.native_handle(), nullptr, pipe.write_end(),
                                            nullptr, wanted, SPLICE_F_MOVE | SPLICE_F_NONBLOCK)
                                 : -1;
      if (n > 0) {
        left -= static_cast<std::size_t>(n);
        in_pipe += static_cast<std::size_t>(n);
      } else if (n == 0) {
        result.error = beast::http::error::partial_message;
      } else if (!from.is_open()) {
        result.error = asio::error::operation_aborted;
      } else if (would_block()) {
        server_waits = true;
      } else if (left == length && (errno == EINVAL || errno == ENOSYS)) {
        result.unavailable = true;
        break;
      } else {
        result.error = last_error();
      }
    }
    if (in_pipe > 0) {
      unsigned more = left > 0 && !result.error ? SPLICE_F_MORE : 0;
      ssize_t n = ::splice(pipe.read_end(), nullptr, to.native_handle(), nullptr, in_pipe,
                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK | more);
      if (n > 0) {
        in_pipe -= static_cast<std::size_t>(n);
        result.moved += static_cast<std::size_t>(n);
      } else if (n < 0 && would_block()) {
        client_waits = true;
      } else {
        if (errno == EPIPE) drop_pending_broken_pipe();
        result.client_gone = true;
        break;
      }
    }
    // The client's pace rules while what it has not taken fills the pipe or is all there is.
    bool nothing_to_read = left == 0 || result.error || in_pipe == pipe.room();
    if (client_waits && (server_waits || nothing_to_read)) {
      auto [wait_error] = co_await to.async_wait(tcp::socket::wait_write, use_nothrow);
      if (wait_error) {
        result.client_gone = true;
        break;
      }
    } else if (server_waits && in_pipe == 0) {
      auto [wait_error] = co_await from.async_wait(tcp::socket::wait_read, use_nothrow);
      if (wait_error) result.error = wait_error;
    }
  }
  co_return result;
}

}  // namespace quorvelin::proxy
