#pragma once
// A local WebSocket server for tests, plain or TLS, on an ephemeral port of 127.0.0.1. Each
// connection records its opening request and then plays the test's script on its own thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_pki.h"

namespace quorvelin::testing {

struct RecordedHandshake {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order

  // Every value of a field, its name compared without case.
  std::vector<std::string> values(const std::string& name) const;
};

struct Received {
  enum class Kind { Text, Binary, Close };
  Kind kind = Kind::Text;
  std::string data;   // the payload, or the close reason
  unsigned code = 0;  // the close code; 0 for a close frame without one
};

// One connection seen from the server. Failures throw; the server reports them as notes.
class ScriptedPeer {
 public:
  virtual ~ScriptedPeer() = default;
  virtual const RecordedHandshake& handshake() const = 0;
  virtual void accept() = 0;
  // Answers the opening request with this HTTP text instead of accepting it.
  virtual void answer_raw(const std::string& http_text) = 0;
  virtual void send_text(const std::string& text) = 0;
  virtual void send_binary(const std::string& bytes) = 0;
  virtual void ping() = 0;
  virtual void close(unsigned code, const std::string& reason) = 0;
  virtual void close_without_code() = 0;
  // The next message or close frame; pongs that arrive on the way are counted.
  virtual Received receive() = 0;
  virtual int pongs_seen() const = 0;
  // Reads nothing until the client or the server's end closes the connection.
  virtual void wait_until_gone() = 0;
  // Writes bytes as they stand, outside any frame the library builds (a hand-made frame).
  virtual void write_raw(const std::string& bytes) = 0;
  // Ends the TCP connection without a close frame.
  virtual void end() = 0;
  // Resets the TCP connection.
  virtual void reset() = 0;
  // Tells the test something (see WsTestServer::wait_note).
  virtual void note(std::string text) = 0;
};

using Script = std::function<void(ScriptedPeer&)>;

class WsTestServer {
 public:
  enum class Transport { Plain, Tls };

  explicit WsTestServer(Script script, Transport transport = Transport::Plain,
                        Pki::Leaf leaf = Pki::Leaf::Loopback);
  ~WsTestServer();
  WsTestServer(const WsTestServer&) = delete;
  WsTestServer& operator=(const WsTestServer&) = delete;

  std::uint16_t port() const;
  // "ws://127.0.0.1:PORT/path" (or "wss://").
  std::string url(const std::string& path = "/") const;

  // The next note of any connection, in order; nothing after `timeout`.
  std::optional<std::string> wait_note(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The opening requests received so far.
  std::vector<RecordedHandshake> handshakes() const;

  class State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorvelin::testing
