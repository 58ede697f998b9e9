#pragma once
// A small scripted HTTP/1.1 server on 127.0.0.1 (plain or TLS) for driving the client against:
// each connection gets one request, parsed, and the test's handler writes whatever bytes it
// likes, when it likes.

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvelin::testing {

struct ReceivedRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;
  std::string head;  // the raw request head
  // The first value under `name` (any case), or empty.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

class ServerConnection {
 public:
  virtual ~ServerConnection() = default;
  virtual void write(std::string_view bytes) = 0;
  // Blocks until the server stops (a server that never answers).
  virtual void wait_until_stopped() = 0;
  // Ends the connection without a proper end (a broken stream).
  virtual void abort() = 0;
};

using Handler = std::function<void(const ReceivedRequest&, ServerConnection&)>;

// A listening socket on 127.0.0.1 with a port of the system's choosing (written to `port`).
int listen_on_loopback(std::uint16_t& port);

// A ready response: status line, headers and body with its Content-Length.
std::string http_response(int status,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::string_view body);

class TestServer {
 public:
  // `tls` (server certificate and key, client certificate check) is optional.
  explicit TestServer(Handler handler, SSL_CTX* tls = nullptr);
  ~TestServer();

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/") const;
  std::vector<ReceivedRequest> requests() const;
  void stop();

 private:
  class Connection;
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  SSL_CTX* tls_;
  std::uint16_t port_ = 0;  // before listener_, which sets it
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace quorvelin::testing
