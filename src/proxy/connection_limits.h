#pragma once
// How long a client connection may keep the proxy waiting, and how large a request body it may
// send. The defaults are those of common web servers; tests make the times short.

#include <chrono>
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
};

}  // namespace quorvelin::proxy
