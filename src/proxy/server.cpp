#include "proxy/server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <system_error>
#include <vector>

#include "proxy/engine.h"
#include "proxy/serve_http.h"

namespace quorvelin::proxy {
namespace {

awaitable<> serve_connection(std::shared_ptr<ClientConnection> connection) {
  beast::flat_buffer buffer;
  co_await serve_http(*connection, connection->stream, buffer, std::nullopt);
  beast::error_code ignored;
  connection->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  connection->stream.socket().close(ignored);
}

awaitable<> accept_connections(std::shared_ptr<Engine> engine) {
  for (;;) {
    auto& loop = engine->loops.next();
    auto [error, socket] = co_await engine->acceptor.async_accept(loop, use_nothrow);
    if (!engine->acceptor.is_open()) co_return;
    if (error) {
      // Out of descriptors and the like: skip this one, breathe, go on accepting.
      asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(20));
      co_await pause.async_wait(use_nothrow);
      continue;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    socket.non_blocking(true, ignored);  // lets write_message write at once
    auto connection = std::make_shared<ClientConnection>(engine, std::move(socket));
    if (!connection->enlist()) continue;
    asio::co_spawn(loop, serve_connection(std::move(connection)), asio::detached);
  }
}

// The connections still open, each told `act` on its own loop.
void tell_open_connections(Engine& engine, std::function<void(ClientConnection&)> act) {
  std::vector<std::weak_ptr<ClientConnection>> open;
  {
    std::lock_guard lock(engine.mutex);
    for (ClientConnection* connection : engine.connections)
      open.push_back(connection->weak_from_this());
  }
  for (auto& weak : open) {
    auto connection = weak.lock();
    if (!connection) continue;
    auto executor = connection->stream.get_executor();
    asio::post(executor, [connection = std::move(connection), act] { act(*connection); });
  }
}

// How long clients answered at the end of a stop's grace have to take their answer.
constexpr auto kAnswerTime = std::chrono::seconds(1);

// After the grace, the exchanges still going on are ended, then their client connections.
awaitable<> end_after_grace(std::shared_ptr<Engine> engine) {
  asio::steady_timer timer(co_await asio::this_coro::executor, engine->limits.stop_grace);
  co_await timer.async_wait(use_nothrow);
  tell_open_connections(*engine, [](ClientConnection& connection) { connection.abort(false); });
  timer.expires_after(kAnswerTime);
  co_await timer.async_wait(use_nothrow);
  tell_open_connections(*engine, [](ClientConnection& connection) { connection.abort(true); });
}

}  // namespace

Expected<std::unique_ptr<ProxyServer>> ProxyServer::bind(asio::io_context& io,
                                                         ProxyServerSettings settings) {
  std::shared_ptr<EventLoops> loops;
  try {
    loops = std::make_shared<EventLoops>(settings.threads);
  } catch (const std::system_error& error) {
    return fail(std::string("Failed to start the proxy's threads: ") + error.what());
  }
  keep_event_loops(io, loops);
  auto engine = std::make_shared<Engine>(*loops, std::move(settings.authority),
                                         std::move(settings.hooks), settings.limits);
  beast::error_code error;
  tcp::endpoint endpoint(asio::ip::address_v4::loopback(), settings.port);
  engine->acceptor.open(endpoint.protocol(), error);
  if (!error) engine->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) engine->acceptor.bind(endpoint, error);
  if (!error) engine->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (!error) engine->own_endpoint = engine->acceptor.local_endpoint(error);
  if (error) {
    loops->release();
    return fail(error.message());
  }
  return std::unique_ptr<ProxyServer>(new ProxyServer(std::move(loops), std::move(engine)));
}

ProxyServer::~ProxyServer() {
  stop();
}

std::uint16_t ProxyServer::port() const {
  return engine_->own_endpoint.port();
}

void ProxyServer::start() {
  asio::co_spawn(engine_->loops.first(), accept_connections(engine_), asio::detached);
}

void ProxyServer::stop() {
  bool any_open = false;
  {
    std::lock_guard lock(engine_->mutex);
    if (engine_->stopping) return;
    engine_->stopping = true;
    any_open = !engine_->connections.empty();
  }
  // The timer keeps the first loop's thread until the grace has passed: spawned before the loops
  // are let go.
  if (any_open) asio::co_spawn(engine_->loops.first(), end_after_grace(engine_), asio::detached);
  // On the accept loop, so that no connection is handed to a loop after its thread was let go.
  asio::post(engine_->loops.first(), [engine = engine_] {
    beast::error_code ignored;
    engine->acceptor.close(ignored);
    engine->loops.release();
  });
  tell_open_connections(*engine_, [](ClientConnection& connection) {
    connection.stopping = true;
    beast::error_code ignored;
    if (connection.idle) connection.stream.socket().close(ignored);
  });
}

}  // namespace quorvelin::proxy
