/*
 * Opens a server's listening socket, accepts connections and hands each to the HTTP/1 or HTTP/2
 * code. start_server binds first, then builds the shared state and spawns the accept loop, which
 * in turn spawns one coroutine per connection. The listener and the connections subscribe to one
 * stop signal; their callbacks only post the work to the strand that owns the socket, since the
 * signal may be stopped from another thread.
 */
#include "mock/server.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <string_view>

#include "mock/connection/connection.h"
#include "mock/connection/control.h"
#include "platform/memory.h"
#include "runtime/use_nothrow.h"

namespace quorvelin::mock {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::string_view kHttp2Preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

std::string endpoint_text(const tcp::endpoint& endpoint) {
  return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

// Owned by the accept loop's coroutine; when the loop ends, the subscription goes with it.
struct Listener {
  explicit Listener(tcp::acceptor bound) : acceptor(std::move(bound)) {}
  tcp::acceptor acceptor;
  std::shared_ptr<std::atomic<bool>> closed;
  StopSignal::Subscription stop_subscription;
};

void start_connection(tcp::socket socket, const std::shared_ptr<MockServerState>& state,
                      StopSignal& stop) {
  boost::system::error_code error;
  // Fails when the peer has already gone; the socket then closes as it leaves scope.
  auto remote = socket.remote_endpoint(error);
  if (error) return;
  auto connection = std::make_shared<Connection>(std::move(socket), state, endpoint_text(remote));
  // Taken out beforehand because the spawn below moves `connection` away, and the order in which
  // arguments are evaluated is not fixed.
  auto executor = connection->socket.get_executor();
  // A shared pointer in the callback would keep a finished connection alive, since the connection
  // also holds the subscription that removes the callback.
  std::weak_ptr<Connection> weak = connection;
  connection->stop_subscription = stop.subscribe([weak, executor] {
    asio::post(executor, [weak] {
      if (auto alive = weak.lock()) alive->close();
    });
  });
  asio::co_spawn(executor, serve_mock_connection(std::move(connection)), asio::detached);
}

asio::awaitable<void> mock_accept_loop(std::shared_ptr<Listener> listener,
                                       std::shared_ptr<MockServerState> state,
                                       std::shared_ptr<StopSignal> stop) {
  auto& io = state->runtime.io();
  // Zero after a success; failures in a row wait 5, 10, 20 ms and so on, up to 1000.
  std::chrono::milliseconds backoff{0};
  while (!stop->stopped()) {
    // Each connection gets a strand of its own: its handlers never overlap, while different
    // connections can run in parallel.
    auto strand = asio::make_strand(io);
    auto [error, socket] = co_await listener->acceptor.async_accept(strand, use_nothrow);
    // An accept may succeed just as the server stops, so the signal is checked as well as the
    // error; such a socket is dropped.
    if (stop->stopped() || error == asio::error::operation_aborted) break;
    if (error) {
      // A lasting failure (no free descriptors) must not turn into a busy loop.
      backoff =
          std::clamp(backoff * 2, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
      asio::steady_timer pause(listener->acceptor.get_executor(), backoff);
      co_await pause.async_wait(use_nothrow);
      continue;
    }
    backoff = std::chrono::milliseconds(0);
    start_connection(std::move(socket), state, *stop);
  }
  boost::system::error_code ignored;
  listener->acceptor.close(ignored);
  // Raised only after the close, so whoever sees true can count on the socket being gone.
  listener->closed->store(true);
}

// Stored as plain counts in atomics, so connections can read them without a lock while a setter
// runs.
std::atomic<std::int64_t> header_timeout_ms{ConnectionTimeouts{}.header.count()};
std::atomic<std::int64_t> body_timeout_ms{ConnectionTimeouts{}.body.count()};
std::atomic<std::int64_t> idle_timeout_ms{ConnectionTimeouts{}.idle.count()};

}  // namespace

ConnectionTimeouts connection_timeouts() {
  return ConnectionTimeouts{std::chrono::milliseconds(header_timeout_ms.load()),
                            std::chrono::milliseconds(body_timeout_ms.load()),
                            std::chrono::milliseconds(idle_timeout_ms.load())};
}

void set_connection_timeouts(const ConnectionTimeouts& timeouts) {
  header_timeout_ms.store(timeouts.header.count());
  body_timeout_ms.store(timeouts.body.count());
  idle_timeout_ms.store(timeouts.idle.count());
}

asio::awaitable<void> serve_mock_connection(std::shared_ptr<Connection> connection) {
  boost::beast::flat_buffer buffer;
  // This limit already covers the wait for the first bytes, before the protocol is known.
  connection->expire_after(connection_timeouts().header);
  // The preface may come a byte at a time: read until the bytes leave it or complete it.
  for (;;) {
    std::string_view seen(static_cast<const char*>(buffer.data().data()), buffer.size());
    // Only the bytes both sides have are compared. An empty buffer matches and leads to a read;
    // "P" matches too, while "PO" of a POST differs at its second byte and goes to HTTP/1.
    std::size_t compared = std::min(seen.size(), kHttp2Preface.size());
    if (seen.substr(0, compared) != kHttp2Preface.substr(0, compared)) break;
    if (compared == kHttp2Preface.size()) {
      // Nothing has been consumed: the bytes read so far are still in the buffer for the protocol
      // code, here as in the HTTP/1 case.
      co_await serve_http2(connection, buffer);
      co_return;
    }
    auto [error, read] =
        co_await connection->socket.async_read_some(buffer.prepare(4096), use_nothrow);
    if (error) co_return;
    buffer.commit(read);
  }
  co_await serve_http1(connection, buffer);
}

// The state keeps a reference to `runtime`, which must outlive the server. Dropping the returned
// entry stops the server.
asio::awaitable<Expected<std::unique_ptr<RunningMockServer>>> start_server(MockServerConfig config,
                                                                           LogSink sink,
                                                                           Runtime& runtime) {
  auto& io = runtime.io();
  const std::uint16_t configured_port = config.port;
  tcp::endpoint endpoint(
      config.exposeLan ? asio::ip::address_v4::any() : asio::ip::address_v4::loopback(),
      configured_port);
  tcp::acceptor acceptor(asio::make_strand(io));
  boost::system::error_code error;
  acceptor.open(endpoint.protocol(), error);
  // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    co_return fail("Não foi possível abrir a porta " + std::to_string(configured_port) + ": " +
                   error.message());
  // With port 0 configured the system picks the port, so the real one is read back.
  auto local = acceptor.local_endpoint(error);
  if (error) co_return fail(error.message());

  // Reading the Internet Settings starts PowerShell, which must not hold up a network thread.
  auto read_settings = [] { return system_settings::read_proxy_settings(); };
  system_settings::ProxySettings settings = co_await run_blocking(runtime, read_settings);
  auto client =
      PassThroughClient::create(std::move(settings), OwnListener{local.port(), config.exposeLan});
  if (!client) co_return client.failure();

  auto server = std::make_unique<RunningMockServer>();
  server->port = local.port();
  // Must be copied before `config` is moved into the snapshot below.
  server->exposeLan = config.exposeLan;
  // What the server held goes back to the system as a whole when its last holder lets it go.
  server->state = std::shared_ptr<MockServerState>(
      new MockServerState(make_snapshot(std::move(config)), std::move(*client), std::move(sink),
                          runtime),
      [](MockServerState* state) {
        platform::ReleasingFrees releasing;
        delete state;
      });
  server->stopSignal = std::make_shared<StopSignal>();

  auto listener = std::make_shared<Listener>(std::move(acceptor));
  listener->closed = server->listenerClosed;
  auto executor = listener->acceptor.get_executor();
  std::weak_ptr<Listener> weak = listener;
  listener->stop_subscription = server->stopSignal->subscribe([weak, executor] {
    asio::post(executor, [weak] {
      if (auto alive = weak.lock()) {
        boost::system::error_code ignored;
        // Ends a pending accept with operation_aborted, and the loop then closes the socket.
        // During a backoff pause there is no accept to cancel; the loop sees stopped() once the
        // pause is over.
        alive->acceptor.cancel(ignored);
      }
    });
  });
  asio::co_spawn(executor, mock_accept_loop(listener, server->state, server->stopSignal),
                 asio::detached);
  co_return server;
}

}  // namespace quorvelin::mock
