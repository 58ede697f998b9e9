#pragma once
// Clients for the proxy's integration tests: libcurl through the proxy, and raw tunnels.

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvelin::testing {

struct FetchOptions {
  std::uint16_t proxy_port = 0;  // 0: direct
  std::string ca_file;           // trusted roots for https URLs
  std::string method = "GET";
  std::optional<std::string> body;
  std::vector<std::string> headers;
  long timeout_ms = 15000;
};

struct Fetched {
  long status = 0;
  std::string body;
  std::string headers;  // the final response's head, as received
  std::string error;    // libcurl's text when the transfer failed
};

Fetched fetch(const std::string& url, const FetchOptions& options);

// A connection to the proxy on which CONNECT `authority` was answered with 200.
std::optional<boost::asio::ip::tcp::socket> open_tunnel(boost::asio::io_context& io,
                                                        std::uint16_t proxy_port,
                                                        const std::string& authority);

}  // namespace quorvelin::testing
