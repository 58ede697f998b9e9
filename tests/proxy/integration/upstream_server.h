#pragma once
// Local servers for the proxy's tests, on 127.0.0.1 and an ephemeral port: an HTTP(S) server
// with a few fixed routes and a WebSocket echo, and a raw TCP echo.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <memory>

#include "support/loopback_server.h"

namespace quorvelin::testing {

// Routes: /hello, /echo (the body back, with what reached the server in X-Seen-* headers),
// /chunked, /big (9 MiB), /slow (after 700 ms), /image (3 bytes of PNG), /status/N, /ws (echo).
class UpstreamServer {
 public:
  explicit UpstreamServer(std::shared_ptr<boost::asio::ssl::context> tls = nullptr,
                          bool raw_echo = false);
  ~UpstreamServer();
  UpstreamServer(const UpstreamServer&) = delete;
  UpstreamServer& operator=(const UpstreamServer&) = delete;

  std::uint16_t port() const { return server_.port(); }
  int connections_accepted() const { return server_.connections_accepted(); }

 private:
  void serve(int fd);

  std::shared_ptr<boost::asio::ssl::context> tls_;
  bool raw_echo_;
  boost::asio::io_context io_;
  LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace quorvelin::testing
