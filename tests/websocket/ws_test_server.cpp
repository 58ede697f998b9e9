#include "ws_test_server.h"

#include <strings.h>
#include <sys/socket.h>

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

namespace quorvelin::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::vector<std::string> RecordedHandshake::values(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) found.push_back(value);
  return found;
}

class WsTestServer::State {
 public:
  State(Script script, Transport transport, const TestIdentity& identity)
      : script_(std::move(script)), transport_(transport), acceptor_(io_) {
    if (transport == Transport::Tls) {
      tls_.use_certificate_chain(asio::buffer(identity.certificate_pem));
      tls_.use_private_key(asio::buffer(identity.private_key_pem), asio::ssl::context::pem);
    }
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  bool secure() const { return transport_ == Transport::Tls; }

  void accept_loop(const std::shared_ptr<State>& self) {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      std::lock_guard lock(mutex_);
      if (error || stopping_) return;
      sockets_.push_back(socket.native_handle());
      connections_.emplace_back(
          [self, socket = std::move(socket)]() mutable { self->serve(std::move(socket)); });
    }
  }

  // Unblocks every thread: the acceptor and all connections see their sockets end.
  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
  }

  void join() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(connections_);
    }
    for (auto& thread : threads) thread.join();
  }

  void note(std::string text) {
    {
      std::lock_guard lock(mutex_);
      notes_.push_back(std::move(text));
    }
    changed_.notify_all();
  }

  std::optional<std::string> wait_note(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return !notes_.empty(); })) return std::nullopt;
    std::string text = std::move(notes_.front());
    notes_.pop_front();
    return text;
  }

  // Closes a connection's socket; from then on `stop` no longer touches its (reusable) number.
  void release(tcp::socket& socket, bool reset) {
    std::lock_guard lock(mutex_);
    if (!socket.is_open()) return;
    std::erase(sockets_, socket.native_handle());
    boost::system::error_code ignored;
    if (reset) socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
  }

  void record(RecordedHandshake handshake) {
    std::lock_guard lock(mutex_);
    handshakes_.push_back(std::move(handshake));
  }

  std::vector<RecordedHandshake> handshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
  }

 private:
  void serve(tcp::socket socket);
  template <class Stream>
  void run(Stream& ws);

  Script script_;
  Transport transport_;
  asio::io_context io_;
  asio::ssl::context tls_{asio::ssl::context::tls_server};
  tcp::acceptor acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<int> sockets_;
  std::vector<std::thread> connections_;
  std::deque<std::string> notes_;
  std::vector<RecordedHandshake> handshakes_;
};

namespace {

template <class Stream>
class Peer : public ScriptedPeer {
 public:
  Peer(Stream& ws, WsTestServer::State& state) : ws_(ws), state_(state) {
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ++pongs_;
    });
  }

  void read_request() {
    beast::http::read(ws_.next_layer(), buffer_, request_);
    handshake_.method = std::string(request_.method_string());
    handshake_.target = std::string(request_.target());
    for (const auto& field : request_)
      handshake_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    state_.record(handshake_);
  }

  const RecordedHandshake& handshake() const override { return handshake_; }
  void accept() override { ws_.accept(request_); }
  void answer_raw(const std::string& http_text) override {
    asio::write(ws_.next_layer(), asio::buffer(http_text));
  }
  void send_text(const std::string& text) override {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  void send_binary(const std::string& bytes) override {
    ws_.binary(true);
    ws_.write(asio::buffer(bytes));
  }
  void ping() override { ws_.ping({}); }
  void close(unsigned code, const std::string& reason) override {
    ws_.close(websocket::close_reason(static_cast<websocket::close_code>(code), reason));
  }
  void close_without_code() override { ws_.close(websocket::close_reason{}); }

  Received receive() override {
    beast::flat_buffer message;
    boost::system::error_code error;
    ws_.read(message, error);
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
  void wait_until_gone() override {
    char byte;
    boost::system::error_code error;
    while (!error) beast::get_lowest_layer(ws_).read_some(asio::buffer(&byte, 1), error);
  }

  void end() override {
    auto& socket = beast::get_lowest_layer(ws_);
    socket.shutdown(tcp::socket::shutdown_both);
    state_.release(socket, false);
  }
  void reset() override { state_.release(beast::get_lowest_layer(ws_), true); }
  void note(std::string text) override { state_.note(std::move(text)); }

 private:
  Stream& ws_;
  WsTestServer::State& state_;
  beast::flat_buffer buffer_;
  beast::http::request<beast::http::string_body> request_;
  RecordedHandshake handshake_;
  int pongs_ = 0;
};

template <class Stream>
void play(Stream& ws, WsTestServer::State& state, const Script& script) {
  Peer<Stream> peer(ws, state);
  peer.read_request();
  script(peer);
}

}  // namespace

template <class Stream>
void WsTestServer::State::run(Stream& ws) {
  try {
    if constexpr (!std::is_same_v<Stream, websocket::stream<tcp::socket>>)
      ws.next_layer().handshake(asio::ssl::stream_base::server);
    play(ws, *this, script_);
  } catch (const std::exception& failure) {
    note(std::string("server failed: ") + failure.what());
  }
  release(beast::get_lowest_layer(ws), false);
}

void WsTestServer::State::serve(tcp::socket socket) {
  if (secure()) {
    websocket::stream<asio::ssl::stream<tcp::socket>> ws(std::move(socket), tls_);
    run(ws);
  } else {
    websocket::stream<tcp::socket> ws(std::move(socket));
    run(ws);
  }
}

WsTestServer::WsTestServer(Script script, Transport transport, const TestIdentity& identity)
    : state_(std::make_shared<State>(std::move(script), transport, identity)),
      port_(state_->port()) {
  acceptor_thread_ = std::thread([state = state_] { state->accept_loop(state); });
}

WsTestServer::~WsTestServer() {
  state_->stop();
  acceptor_thread_.join();
  state_->join();
}

std::string WsTestServer::url(const std::string& path) const {
  return std::string(state_->secure() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_) +
         path;
}

std::optional<std::string> WsTestServer::wait_note(std::chrono::milliseconds timeout) {
  return state_->wait_note(timeout);
}

std::vector<RecordedHandshake> WsTestServer::handshakes() const {
  return state_->handshakes();
}

}  // namespace quorvelin::testing
