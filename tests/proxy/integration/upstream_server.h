#pragma once
// Local servers for the proxy's tests, on 127.0.0.1 and an ephemeral port: an HTTP(S) server
// with a few fixed routes and a WebSocket echo, and a raw TCP echo.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "support/loopback_server.h"

namespace quorvelin::testing {

// The body of /large/text... (JSON with multi-byte characters at every offset) or
// /large/binary... (every byte value, much of it not UTF-8), a few MiB and an odd length.
const std::string& large_body(bool text);

// Routes: /hello, /echo (the body back, with what reached the server in X-Seen-* headers),
// /chunked, /big (9 MiB), /slow (after 700 ms), /image (3 bytes of PNG), /status/N, /ws (echo),
// /large/text and /large/binary with a length, the same with /chunked after them in chunks of
// many sizes, /truncated (a length of 4 MiB, 1 MiB sent, then the connection ends) and
// /beyond-memory (the same with a length of 2^63).
class UpstreamServer {
 public:
  explicit UpstreamServer(std::shared_ptr<boost::asio::ssl::context> tls = nullptr,
                          bool raw_echo = false);
  ~UpstreamServer();
  UpstreamServer(const UpstreamServer&) = delete;
  UpstreamServer& operator=(const UpstreamServer&) = delete;

  std::uint16_t port() const { return server_.port(); }
  int connections_accepted() const { return server_.connections_accepted(); }
  // TLS handshakes that resumed an earlier session.
  int resumed_handshakes() const { return resumed_; }

 private:
  void serve(int fd);

  std::shared_ptr<boost::asio::ssl::context> tls_;
  bool raw_echo_;
  std::atomic<int> resumed_{0};
  boost::asio::io_context io_;
  LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace quorvelin::testing
