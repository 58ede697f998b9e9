#pragma once
// Moving the part of a body the proxy does not keep from the server's socket to the client's
// inside the kernel (splice through a pipe), when both are plain TCP and the bytes go on as they
// come: the proxy then neither copies them nor reads them in blocks of its own.

#include <cstdint>

#include "proxy/engine.h"

namespace quorvelin::proxy {

struct Spliced {
  std::uint64_t moved = 0;  // reached the client
  // The server's side failed or ended early (partial_message), after what came before it reached
  // the client; nothing when all was moved.
  beast::error_code error;
  bool client_gone = false;
  // Nothing was moved and splicing is not to be had here: the caller copies instead.
  bool unavailable = false;
};

// Moves `length` bytes from `from` to `to`. A client that goes away (or whose socket was closed)
// ends it with client_gone; a closed or failing server with `error`. A splice into a socket whose
// peer has gone raises SIGPIPE, which cannot be turned off per call: the calling thread (one of
// the proxy's event loops) keeps it blocked from then on, and takes away one that it raised.
awaitable<Spliced> splice_body(tcp::socket& from, tcp::socket& to, std::uint64_t length);

}  // namespace quorvelin::proxy
