/*
 * Runs a loopback listener on the shell's own io_context and hands each connection's first HTTP
 * request to one shared PageSockets. The constructor makes the PageSockets with a fresh secret,
 * opens the listener, starts accepting and last points the app's event sink at the live page.
 * Accepting and serving are detached coroutines that hold shared pointers, so the destructor asks
 * the listener to close without waiting for them.
 */
#include "page_socket_server.h"

#include <sodium.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <stdexcept>

#include "shell/page_secret.h"

namespace quorvelin::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::use_awaitable;

class PageSocketServer::Acceptor : public std::enable_shared_from_this<Acceptor> {
 public:
  Acceptor(asio::io_context& io, std::shared_ptr<PageSockets> sockets)
      : io_(io), acceptor_(asio::make_strand(io)), sockets_(std::move(sockets)) {
    // Port 0 lets the system pick a free port, so port() has a real number only once the bind
    // below is done.
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen();
  }

  int port() const { return acceptor_.local_endpoint().port(); }

  // Kept out of the constructor because shared_from_this() throws until make_shared has finished.
  void start() {
    asio::co_spawn(acceptor_.get_executor(), accept_loop(shared_from_this()), asio::detached);
  }

  // On the acceptor's strand, which keeps this alive until then.
  void stop() {
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->acceptor_.close(ignored);
    });
  }

 private:
  static asio::awaitable<void> accept_loop(std::shared_ptr<Acceptor> self) {
    for (;;) {
      beast::error_code error;
      tcp::socket socket = co_await self->acceptor_.async_accept(
          asio::make_strand(self->io_), asio::redirect_error(use_awaitable, error));
      // The close posted by stop() makes the pending accept finish with an error, which ends the
      // loop and drops its reference to the acceptor.
      if (error) co_return;
      auto executor = socket.get_executor();
      asio::co_spawn(executor, serve(self->sockets_, std::move(socket)), asio::detached);
    }
  }

  static asio::awaitable<void> serve(std::shared_ptr<PageSockets> sockets, tcp::socket socket) {
    // Taken before the request is read, so the time a slow client spends sending it counts too.
    const auto connected = std::chrono::steady_clock::now();
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    beast::error_code error;
    co_await http::async_read(stream, buffer, request, asio::redirect_error(use_awaitable, error));
    if (error) co_return;
    co_await sockets->run(std::move(stream), std::move(request), connected);
  }

  asio::io_context& io_;
  tcp::acceptor acceptor_;
  std::shared_ptr<PageSockets> sockets_;
};

PageSocketServer::PageSocketServer(Shell& shell, OutgoingFrames::Limits limits) : shell_(shell) {
  // A result of 1 means the library was already initialised, so a second server in the same
  // process passes.
  if (sodium_init() < 0) throw std::runtime_error("no random source");
  sockets_ = std::make_shared<PageSockets>(
      shell, fresh_page_secret(), [](const std::string&, Reply reply) { reply.resolve_null(); },
      limits);
  acceptor_ = std::make_shared<Acceptor>(shell.runtime().io(), sockets_);
  port_ = acceptor_->port();
  acceptor_->start();
  shell.app().set_event_sink(sockets_->live_page());
}

PageSocketServer::~PageSocketServer() {
  // The event sink goes first, so the app no longer points at the live page when that page is
  // cleared below.
  shell_.app().set_event_sink(nullptr);
  acceptor_->stop();
  sockets_->live_page()->set(nullptr);
}

}  // namespace quorvelin::testing
