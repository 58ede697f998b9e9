#pragma once
// `quorvelin --serve` as a child process for the browser-carrier tests, with a WebSocket client
// whose every wait is bounded.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace quorvelin::testing {

class ServeProcess {
 public:
  // Starts the program (`program`, else the one built with fault hooks) with `arguments` and an
  // application data folder of its own.
  explicit ServeProcess(std::vector<std::string> arguments = {"--serve"},
                        std::vector<std::string> environment = {}, std::string program = "");
  ~ServeProcess();

  // The next line of its standard output.
  std::optional<std::string> read_line(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Reads the "serving" line and takes its port and secret; false when it did not come.
  bool read_address();

  void send_signal(int signal);
  // The exit status, or nothing when it did not end in time.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // TCP ports the process listens on.
  std::vector<int> listening_ports() const;
  // The most memory the process has held so far (VmHWM), in KiB; 0 when it cannot be read.
  long peak_memory_kib() const;

  int pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::filesystem::path& data_home() const { return data_home_; }

 private:
  int pid_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  int port_ = 0;
  std::string token_;
  std::filesystem::path data_home_;
  bool exited_ = false;
};

struct HttpAnswer {
  int status = 0;
  std::string content_type;
  std::string body;
  std::optional<std::string> csp;  // the Content-Security-Policy header, when sent
};

// A plain GET with the given Host header (default: the server's own).
std::optional<HttpAnswer> http_get(int port, const std::string& target,
                                   const std::string& host = "");

// Upgrades a fresh connection to /ipc by hand and streams one text frame that declares
// `frame_bytes` of payload, a mebibyte at a time, without holding it. Returns how many payload
// bytes went out before the server stopped taking them.
std::size_t stream_first_frame(int port, std::size_t frame_bytes);

class TestSocket {
 public:
  // Opens ws://127.0.0.1:PORT/ipc; `host` and `origin` replace the headers when given. Returns
  // the HTTP status of a refused upgrade, or 101.
  int open(int port, const std::string& host = "", const std::string& origin = "");

  bool send(const std::string& text);
  // The next text frame, or nothing when the socket closed or the wait ran out.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // After receive() gave nothing: the close code the server sent (0 when none).
  int close_code();
  std::string close_reason();

  // Sends {"token":...} and expects {"ready":true}.
  bool admit(const std::string& token);

 private:
  template <class Start>
  bool run(Start start, std::chrono::milliseconds timeout);

  boost::asio::io_context io_;
  std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
  // Set by the operation run() waits for; a member because the handler of an abandoned read
  // still sets it while receive() drains the socket, after run() has returned.
  bool done_ = false;
};

}  // namespace quorvelin::testing
