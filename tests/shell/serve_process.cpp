/*
 * Runs the program as a child process and reaches it through its standard output, signals, /proc
 * and loopback connections. The constructor spawns the child with its own data folder, and
 * read_address() takes the port and token from its output, which callers then pass to the HTTP and
 * WebSocket clients. The Asio clients run their operations on a private io_context for a limited
 * time, and the raw socket client relies on send and receive timeouts. Destruction kills a child
 * that has not been reaped and removes its folder.
 */
#include "serve_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>

extern char** environ;

namespace quorvelin::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

ServeProcess::ServeProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
                           std::string program) {
  // The process id keeps folders of parallel test programs apart, and the counter those of several
  // instances within one program.
  static int counter = 0;
  data_home_ = fs::temp_directory_path() /
               ("quorvelin-serve-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::create_directories(data_home_);

  int pipe_fds[2];
  // Both ends close on exec, but the copy that dup2 makes on descriptor 1 does not inherit that
  // flag, so the child keeps just its standard output. If the pipe fails, pid_ and stdout_fd_ stay
  // -1.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);

  std::vector<std::string> env;
  // The inherited entry is dropped because a name that occurs twice in an environment leaves open
  // which value the child finds.
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with("XDG_DATA_HOME=")) env.emplace_back(*entry);
  env.push_back("XDG_DATA_HOME=" + data_home_.string());
  for (auto& extra : environment) env.push_back(extra);
  std::vector<char*> envp;
  // Pointers are taken once env is complete: a later push_back could move the strings and leave
  // envp dangling.
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  if (program.empty()) program = QUORVELIN_FAULT_HOOKS_PROGRAM;
  std::vector<char*> argv{program.data()};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A spawned child inherits the caller's signal mask, so signals blocked in the test would stay
  // blocked there and send_signal() could go unnoticed. The empty mask takes effect through the
  // flag set below.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  // posix_spawn returns an error number and leaves the pid unspecified on failure, so pid_ is put
  // back to the -1 that the destructor tests for.
  if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
    pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // With the parent's copy of the write end closed, read_line() meets end of file when the child's
  // side is gone instead of waiting out its timeout.
  stdout_fd_ = pipe_fds[0];
}

ServeProcess::~ServeProcess() {
  // Once wait_exit() has reaped the child, its pid may belong to another process, so it must not
  // be signalled again.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(data_home_, ignored);
}

std::optional<std::string> ServeProcess::read_line(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // One read can bring several lines or part of one, so the rest waits in pending_: "a\nbc"
    // returns "a" and keeps "bc". Looking here before the clock returns a buffered line even when
    // no time is left.
    if (auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // This also keeps a negative value away from poll(), which would take it as a wait without
    // limit.
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{stdout_fd_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[4096];
    ssize_t got = ::read(stdout_fd_, buffer, sizeof buffer);
    // Zero means end of file; a last line without its newline stays in pending_ and is not
    // returned.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ServeProcess::read_address() {
  auto line = read_line();
  if (!line) return false;
  // The whole line must match, with a 64-digit lowercase hex token. port_ and token_ change only
  // on a match, so a failed call leaves their earlier values.
  static const std::regex kLine(
      R"(^Quorvelin is serving on http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64})$)");
  std::smatch match;
  if (!std::regex_match(*line, match, kLine)) return false;
  port_ = std::stoi(match[1]);
  token_ = match[2];
  return true;
}

void ServeProcess::send_signal(int signal) {
  ::kill(pid_, signal);
}

std::optional<int> ServeProcess::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // waitpid() has no timeout of its own, so it is asked without blocking every 20 ms until the
  // deadline.
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // Death by a signal is reported as shells do it: SIGKILL, number 9, gives 137.
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// Joins two views by socket inode: the child's descriptor links tell which sockets it holds, and
// the kernel's TCP tables tell which sockets listen and on what port.
std::vector<int> ServeProcess::listening_ports() const {
  std::set<std::string> inodes;
  fs::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fds, error)) {
    std::string target = fs::read_symlink(entry.path(), error).string();
    // "socket:[12345]" has 14 characters, so substr(8, 5) leaves "12345".
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::vector<int> ports;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      // State 0A is LISTEN. The local address is hex, so "0100007F:1F90" gives port 8080; the
      // inode test drops listeners of other processes.
      if (state == "0A" && inodes.count(inode))
        ports.push_back(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
  }
  return ports;
}

long ServeProcess::peak_memory_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  // stol() skips the blanks after the label and stops at the unit.
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

std::size_t stream_first_frame(int port, std::size_t frame_bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  // A send or receive that makes no progress for five seconds fails, which is how a server that
  // stops reading ends the stream.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto send_all = [fd](const char* data, std::size_t size) {
    while (size > 0) {
      // MSG_NOSIGNAL turns a closed peer into an error return rather than a SIGPIPE that would end
      // the test program. send() may take part of the data, hence the loop.
      ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
      if (put <= 0) return false;
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return true;
  };
  std::size_t sent = 0;
  std::string upgrade = "GET /ipc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n";
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send_all(upgrade.data(), upgrade.size())) {
    char buffer[1024];
    while (answer.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // After a failed connect or upgrade the answer does not start this way, so no frame is sent and
  // the result is 0.
  if (answer.starts_with("HTTP/1.1 101")) {
    // FIN and text, then a masked 64-bit length and a zero mask: the payload goes as it is.
    std::string header = {'\x81', '\xFF'};
    // The length goes out most significant byte first: 1 MiB becomes 00 00 00 00 00 10 00 00.
    for (int shift = 56; shift >= 0; shift -= 8)
      header += static_cast<char>((frame_bytes >> shift) & 0xFF);
    header.append(4, '\0');
    if (send_all(header.data(), header.size())) {
      const std::string piece(1 << 20, ' ');
      while (sent < frame_bytes) {
        std::size_t size = std::min(piece.size(), frame_bytes - sent);
        if (!send_all(piece.data(), size)) break;
        // Pieces count once the kernel has accepted them whole, so a piece that fails midway adds
        // nothing.
        sent += size;
      }
    }
  }
  ::close(fd);
  return sent;
}

std::optional<HttpAnswer> http_get(int port, const std::string& target, const std::string& host) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, host.empty() ? "127.0.0.1:" + std::to_string(port) : host);
  http::response<http::string_body> response;
  beast::flat_buffer buffer;
  bool done = false;
  // The limit is set once and not renewed, so connect, write and read share the ten seconds.
  stream.expires_after(std::chrono::seconds(10));
  stream.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), [&](auto error) {
    if (error) return;
    // The handlers refer to locals of http_get(), which works because they run inside run_for()
    // below. An error at one stage ends the chain with `done` still false.
    http::async_write(stream, request, [&](auto error, auto) {
      if (error) return;
      http::async_read(stream, buffer, response, [&](auto error, auto) { done = !error; });
    });
  });
  io.run_for(std::chrono::seconds(10));
  if (!done) return std::nullopt;
  HttpAnswer answer{static_cast<int>(response.result_int()),
                    std::string(response[http::field::content_type]),
                    response.body(),
                    {}};
  if (auto policy = response.find("Content-Security-Policy"); policy != response.end())
    answer.csp = std::string(policy->value());
  return answer;
}

// Runs one asynchronous operation to its end or the timeout. restart() is needed because a context
// that ran out of work stays stopped and would return at once. True means the handler ran, not
// that it succeeded; callers keep the error themselves.
template <class Start>
bool TestSocket::run(Start start, std::chrono::milliseconds timeout) {
  done_ = false;
  io_.restart();
  start(done_);
  io_.run_for(timeout);
  return done_;
}

int TestSocket::open(int port, const std::string& host, const std::string& origin) {
  ws_.emplace(io_);
  websocket::response_type response;
  // Starting from timed_out makes an operation whose handler did not run count as failed.
  beast::error_code result = asio::error::timed_out;
  std::string host_header = host.empty() ? "127.0.0.1:" + std::to_string(port) : host;
  // The decorator stays in the stream after open() returns, so it holds its own copy of `origin`.
  ws_->set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
    if (!origin.empty()) request.set(http::field::origin, origin);
  }));
  run(
      [&](bool& done) {
        beast::get_lowest_layer(*ws_).async_connect(
            tcp::endpoint(asio::ip::address_v4::loopback(), port), [&](beast::error_code error) {
              if (error) {
                result = error;
                done = true;
                return;
              }
              ws_->async_handshake(response, host_header, "/ipc", [&](beast::error_code error) {
                result = error;
                done = true;
              });
            });
      },
      std::chrono::seconds(10));
  if (!result) return 101;
  return static_cast<int>(response.result_int());
}

bool TestSocket::send(const std::string& text) {
  beast::error_code result = asio::error::timed_out;
  run(
      [&](bool& done) {
        ws_->text(true);
        ws_->async_write(asio::buffer(text), [&](beast::error_code error, std::size_t) {
          result = error;
          done = true;
        });
      },
      std::chrono::seconds(10));
  return !result;
}

std::optional<std::string> TestSocket::receive(std::chrono::milliseconds timeout) {
  beast::flat_buffer buffer;
  beast::error_code result = asio::error::timed_out;
  bool finished = run(
      [&](bool& done) {
        ws_->async_read(buffer, [&](beast::error_code error, std::size_t) {
          result = error;
          done = true;
        });
      },
      timeout);
  if (!finished) {
    // Abandon the read: the socket is of no further use to the test.
    beast::get_lowest_layer(*ws_).close();
    // Closing completes the pending read with an error. This second run lets its handler finish
    // while `buffer` and `result`, which it refers to, still exist.
    io_.restart();
    io_.run_for(std::chrono::seconds(1));
    return std::nullopt;
  }
  if (result) return std::nullopt;
  return beast::buffers_to_string(buffer.data());
}

int TestSocket::close_code() {
  return ws_ ? static_cast<int>(ws_->reason().code) : 0;
}

std::string TestSocket::close_reason() {
  return ws_ ? std::string(ws_->reason().reason.data(), ws_->reason().reason.size())
             : std::string();
}

// The reply is compared as text, so other spacing would fail. If send() fails, no reply is
// awaited.
bool TestSocket::admit(const std::string& token) {
  return send(R"({"token":")" + token + R"("})") && receive() == R"({"ready":true})";
}

}  // namespace quorvelin::testing
