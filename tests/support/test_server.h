#pragma once
// A small scripted HTTP/1.1 server on 127.0.0.1 (plain or TLS) for driving the client against:
// each connection gets one request, parsed, and the test's handler writes whatever bytes it
// likes, when it likes.

#include <openssl/ssl.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loopback_server.h"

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

// A ready response: status line, headers and body with its Content-Length.
std::string http_response(int status,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::string_view body);

// One piece of a chunked body: its size in hex, CRLF, the bytes, CRLF.
std::string http_chunk(std::string_view bytes);

class TestServer {
 public:
  // `tls` (server certificate and key, client certificate check) is optional.
  explicit TestServer(Handler handler, SSL_CTX* tls = nullptr);
  ~TestServer();

  std::uint16_t port() const { return server_.port(); }
  std::string url(std::string_view path = "/") const;
  std::vector<ReceivedRequest> requests() const;
  void stop() { server_.stop(); }

 private:
  class Connection;
  void serve(int fd);

  Handler handler_;
  SSL_CTX* tls_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace quorvelin::testing
