#pragma once
// How long a client connection may keep the proxy waiting, how large a request body it may send,
// how much of a body the proxy holds, and how long a stop waits for exchanges to finish. The
// defaults are those of common web servers; tests make the times and sizes small.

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
  // What the request bodies of all exchanges hold at once; a body that would pass it is answered
  // 503 rather than read.
  std::uint64_t held_bodies_bytes = std::uint64_t{1} << 30;
  // After a stop, how long exchanges may go on before their server connections are closed (their
  // clients are then answered 502), and a client connection still open a moment later is closed.
  std::chrono::milliseconds stop_grace = std::chrono::seconds(2);
};

}  // namespace quorvelin::proxy
