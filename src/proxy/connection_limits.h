#pragma once
// How long a client connection may keep the proxy waiting, how large a request body it may send,
// and how much of a body the proxy holds. The defaults are those of common web servers; tests
// make the times and sizes small.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorvelin::proxy {

struct ConnectionLimits {
  // A request's head, from its first byte (or from the connection's opening) to its end; also a
  // CONNECT tunnel's first bytes and its TLS handshake.
  std::chrono::milliseconds header_timeout = std::chrono::seconds(60);
  // Between two reads of a request body.
  std::chrono::milliseconds body_timeout = std::chrono::seconds(60);
  // A kept-alive connection between two requests.
  std::chrono::milliseconds keep_alive_timeout = std::chrono::seconds(75);
  // Larger request bodies are answered with 413: bodies are held whole in memory.
  std::uint64_t max_body_bytes = std::uint64_t{1} << 30;
  // A response body larger than this is passed on to the client as it comes, not held whole;
  // its session, like that of a larger request body, keeps this much of it.
  std::size_t kept_body_bytes = std::size_t{16} << 20;
};

}  // namespace quorvelin::proxy
