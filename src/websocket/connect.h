#pragma once
// Connecting and the opening handshake: plain TCP or TLS (verified, with SNI and a host-name
// check), the user's header fields on the upgrade request, and a time limit on the whole.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/expected.h"
#include "websocket/handshake_request.h"
#include "websocket/streams.h"

namespace quorvelin::websocket {

struct OpenConnection {
  OpenStream stream;
  std::string status_text;  // "101 Switching Protocols"
};

inline constexpr std::chrono::seconds kOpeningLimit{30};

// An opening in progress.
class Opening {
 public:
  virtual ~Opening() = default;
  // From any thread: the opening ends as failed ("IO error: Operation canceled").
  virtual void abort() = 0;
};

// `done` runs on `strand`, exactly once, with the open stream or "Connection failed: {}".
using OpeningDone = std::function<void(Expected<OpenConnection>)>;

std::shared_ptr<Opening> open_connection(Strand strand, HandshakeRequest request, OpeningDone done,
                                         std::chrono::steady_clock::duration limit = kOpeningLimit);

}  // namespace quorvelin::websocket
