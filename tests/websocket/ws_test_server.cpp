/*
 * Runs a scripted WebSocket server over blocking Beast streams. For each accepted descriptor,
 * serve wraps a duplicate in a plain or TLS stream, run performs the TLS handshake if there is
 * one, and play reads and records the opening request before handing control to the test's script.
 * Connection threads and the test share just the notes and recorded handshakes, both guarded by
 * one mutex. Exceptions from a connection become notes, so the test can learn of them through
 * wait_note.
 */
#include "ws_test_server.h"

#include <strings.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <exception>

#include "support/loopback_server.h"

namespace quorvelin::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Repeated fields come back in the order sent; a missing field gives an empty list.
std::vector<std::string> RecordedHandshake::values(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) found.push_back(value);
  return found;
}

class WsTestServer::State {
 public:
  // tls_ stays null for plain transport, and secure() relies on that to choose the stream type and
  // the URL scheme.
  State(Script script, Transport transport, Pki::Leaf leaf)
      : script_(std::move(script)),
        tls_(
            transport == Transport::Tls
                ? std::make_unique<asio::ssl::context>(
                      pki().server_context(Pki::ClientCheck::None, Pki::Alpn::None, leaf).release())
                : nullptr),
        server_([this](int fd) { serve(fd); }) {}
  // Stops the server while the members its connections use still exist.
  ~State() { server_.stop(); }

  std::uint16_t port() const { return server_.port(); }
  bool secure() const { return tls_ != nullptr; }

  // The lock is released before notifying, so a woken waiter does not block at once on the same
  // mutex.
  void note(std::string text) {
    {
      std::lock_guard lock(mutex_);
      notes_.push_back(std::move(text));
    }
    changed_.notify_all();
  }

  std::optional<std::string> wait_note(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so a note queued earlier is returned immediately,
    // and a spurious wake-up does not end the wait.
    if (!changed_.wait_for(lock, timeout, [&] { return !notes_.empty(); })) return std::nullopt;
    std::string text = std::move(notes_.front());
    notes_.pop_front();
    return text;
  }

  void record(RecordedHandshake handshake) {
    std::lock_guard lock(mutex_);
    handshakes_.push_back(std::move(handshake));
  }

  // Returns a copy made under the lock, because another connection may append while the caller
  // reads.
  std::vector<RecordedHandshake> handshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
  }

 private:
  void serve(int fd);
  template <class Stream>
  void run(Stream& ws, int fd);

  Script script_;
  // Needed to construct the sockets; the operations here are blocking, so nothing has to run it.
  asio::io_context io_;
  std::unique_ptr<asio::ssl::context> tls_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> notes_;
  std::vector<RecordedHandshake> handshakes_;
  LoopbackServer server_;  // last: its threads use the members above
};

namespace {

// Carries out a script's steps on one connection. The stream type is a parameter so that plain and
// TLS share the code, while scripts see the common interface.
template <class Stream>
class Peer : public ScriptedPeer {
 public:
  Peer(Stream& ws, int fd, WsTestServer::State& state) : ws_(ws), fd_(fd), state_(state) {
    // Beast invokes this callback while a read is in progress, so a pong is counted only once the
    // script receives.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ++pongs_;
    });
  }

  // The request is read here and not by the WebSocket stream, so that a script can inspect it and
  // then choose between accept and answer_raw. This must run before the script does.
  void read_request() {
    beast::http::read(ws_.next_layer(), buffer_, request_);
    handshake_.method = std::string(request_.method_string());
    handshake_.target = std::string(request_.target());
    for (const auto& field : request_)
      handshake_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    state_.record(handshake_);
  }

  const RecordedHandshake& handshake() const override { return handshake_; }
  // The request has already been taken off the stream, so it is passed in instead of being read
  // again.
  void accept() override { ws_.accept(request_); }
  void answer_raw(const std::string& http_text) override {
    // Writes to the layer below WebSocket framing; with TLS that layer still encrypts.
    asio::write(ws_.next_layer(), asio::buffer(http_text));
  }
  void send_text(const std::string& text) override {
    // The message type is a setting that lasts across writes, so both send methods set it each
    // time.
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  void send_binary(const std::string& bytes) override {
    ws_.binary(true);
    ws_.write(asio::buffer(bytes));
  }
  void ping() override { ws_.ping({}); }
  void close(unsigned code, const std::string& reason) override {
    // Beast sends the close frame and then waits for the client's, discarding messages that arrive
    // in between.
    ws_.close(websocket::close_reason(static_cast<websocket::close_code>(code), reason));
  }
  // A default close_reason carries no code, so the frame goes out with an empty payload.
  void close_without_code() override { ws_.close(websocket::close_reason{}); }

  Received receive() override {
    beast::flat_buffer message;
    boost::system::error_code error;
    ws_.read(message, error);
    // Beast reports a completed close handshake as an error; it is turned into an ordinary result
    // here. Other errors, such as a connection dropped without a close frame, are thrown and end
    // up as a note.
    if (error == websocket::error::closed) {
      auto reason = ws_.reason();
      return {Received::Kind::Close, std::string(reason.reason.data(), reason.reason.size()),
              static_cast<unsigned>(reason.code)};
    }
    if (error) throw boost::system::system_error(error);
    return {ws_.got_text() ? Received::Kind::Text : Received::Kind::Binary,
            beast::buffers_to_string(message.data()), 0};
  }
  int pongs_seen() const override { return pongs_; }
  // Discards incoming bytes one at a time until a read fails, which includes end of stream. It
  // works below TLS and framing, so no close frame or pong is answered meanwhile.
  void wait_until_gone() override {
    char byte;
    boost::system::error_code error;
    while (!error) beast::get_lowest_layer(ws_).read_some(asio::buffer(&byte, 1), error);
  }

  void write_raw(const std::string& bytes) override {
    // The lowest layer is the TCP socket, so on a TLS connection these bytes skip encryption too.
    asio::write(beast::get_lowest_layer(ws_), asio::buffer(bytes));
  }
  void end() override { close_socket(false); }
  void reset() override { close_socket(true); }
  void note(std::string text) override { state_.note(std::move(text)); }

 private:
  // The connection has two descriptors, so after the server's own is dealt with the stream's
  // duplicate is closed as well. An error from that second close does not matter, as the
  // connection is over.
  void close_socket(bool reset) {
    LoopbackServer::close_connection(fd_, reset);
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }

  Stream& ws_;
  int fd_;  // the server's own; the stream has a dup
  WsTestServer::State& state_;
  beast::flat_buffer buffer_;
  beast::http::request<beast::http::string_body> request_;
  RecordedHandshake handshake_;
  // Needs no lock: the callback and the script run on the same connection thread.
  int pongs_ = 0;
};

template <class Stream>
void play(Stream& ws, int fd, WsTestServer::State& state, const Script& script) {
  Peer<Stream> peer(ws, fd, state);
  peer.read_request();
  script(peer);
}

}  // namespace

template <class Stream>
void WsTestServer::State::run(Stream& ws, int fd) {
  try {
    // A plain TCP socket has no handshake method, so the branch must be dropped at compile time;
    // an ordinary if would not compile for that stream.
    if constexpr (!std::is_same_v<Stream, websocket::stream<tcp::socket>>)
      ws.next_layer().handshake(asio::ssl::stream_base::server);
    play(ws, fd, *this, script_);
  } catch (const std::exception& failure) {
    // An exception leaving a thread's function would terminate the whole test program, so it is
    // passed on as text.
    note(std::string("server failed: ") + failure.what());
  }
}

void WsTestServer::State::serve(int fd) {
  // The stream closes its socket when destroyed. Giving it a duplicate leaves the original
  // descriptor to the server.
  tcp::socket socket(io_, tcp::v4(), ::dup(fd));
  if (secure()) {
    websocket::stream<asio::ssl::stream<tcp::socket>> ws(std::move(socket), *tls_);
    run(ws, fd);
  } else {
    websocket::stream<tcp::socket> ws(std::move(socket));
    run(ws, fd);
  }
}

WsTestServer::WsTestServer(Script script, Transport transport, Pki::Leaf leaf)
    : state_(std::make_unique<State>(std::move(script), transport, leaf)) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
WsTestServer::~WsTestServer() = default;

std::uint16_t WsTestServer::port() const {
  return state_->port();
}

std::string WsTestServer::url(const std::string& path) const {
  return std::string(state_->secure() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port()) +
         path;
}

std::optional<std::string> WsTestServer::wait_note(std::chrono::milliseconds timeout) {
  return state_->wait_note(timeout);
}

std::vector<RecordedHandshake> WsTestServer::handshakes() const {
  return state_->handshakes();
}

}  // namespace quorvelin::testing
