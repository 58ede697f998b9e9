#pragma once
// One accepted client connection of a mock server, served as HTTP/1.1 or, when it opens with
// the HTTP/2 preface, as HTTP/2. Everything of a connection runs on its own strand.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "mock/connection/control.h"
#include "mock/server_state.h"
#include "mock/stop_signal.h"

namespace quorvelin::mock {

inline constexpr std::size_t kMaxHeaderBytes = 1u << 20;  // the whole head; beyond: 431
// One field's name or value; beyond: 431. The most the HTTP/1.1 parser can hold, and about what
// HTTP/2's header compression takes.
inline constexpr std::size_t kMaxHeaderFieldBytes = 65'533;

// How long a client may keep a connection without moving a request on, so that idle or stalled
// clients cannot hold every descriptor. Never while a request is being handled.
struct ConnectionTimeouts {
  std::chrono::milliseconds header{60'000};  // from the connection or the last answer to a head
  std::chrono::milliseconds body{60'000};    // between two reads of an unfinished request
  std::chrono::milliseconds idle{75'000};    // a kept-alive connection without any request
};

ConnectionTimeouts connection_timeouts();
// Tests make them short.
void set_connection_timeouts(const ConnectionTimeouts& timeouts);

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(boost::asio::ip::tcp::socket accepted, std::shared_ptr<MockServerState> server,
             std::string remote)
      : socket(std::move(accepted)),
        control(socket.get_executor()),
        state(std::move(server)),
        remote_addr(std::move(remote)),
        deadline(socket.get_executor()) {}

  // On the strand: ends every wait of the connection's requests and closes the socket.
  void close() {
    control.close();
    deadline.cancel();
    boost::system::error_code ignored;
    socket.close(ignored);
  }

  // On the strand: the connection closes unless this is called again (or lifted) within `time`.
  void expire_after(std::chrono::milliseconds time) {
    deadline.expires_after(time);
    deadline.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
      if (error) return;  // moved or lifted
      if (auto alive = weak.lock()) alive->close();
    });
  }
  void lift_deadline() { deadline.cancel(); }

  boost::asio::ip::tcp::socket socket;
  ConnectionControl control;
  std::shared_ptr<MockServerState> state;
  std::string remote_addr;  // "127.0.0.1:54321"
  StopSignal::Subscription stop_subscription;
  bool watching_hangup = false;  // HTTP/1.1: a peek waits for the client to go away
  std::uint64_t exchange = 0;    // HTTP/1.1: counts the requests read
  bool interim_allowed = false;  // HTTP/1.1: the current request may get interim answers
  boost::asio::steady_timer deadline;
};

// Serves the connection until it ends or the server stops; the bytes already read (part of the
// first request, or the preface) are in `buffer`.
boost::asio::awaitable<void> serve_http1(const std::shared_ptr<Connection>& connection,
                                         boost::beast::flat_buffer& buffer);
boost::asio::awaitable<void> serve_http2(const std::shared_ptr<Connection>& connection,
                                         boost::beast::flat_buffer& buffer);

// Sniffs the first bytes and serves the connection in the protocol they show.
boost::asio::awaitable<void> serve_mock_connection(std::shared_ptr<Connection> connection);

}  // namespace quorvelin::mock
