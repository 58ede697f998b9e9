#include "websocket/connect.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/stream_traits.hpp>

#include "websocket/tls_setup.h"
#include "websocket/upgrade.h"
#include "websocket/ws_error.h"

namespace quorvelin::websocket {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;
using tcp = asio::ip::tcp;

Failure connection_failed(const std::string& description) {
  return fail("Connection failed: " + description);
}

class Attempt : public Opening, public std::enable_shared_from_this<Attempt> {
 public:
  Attempt(Strand strand, HandshakeRequest request, OpeningDone done)
      : strand_(strand),
        request_(std::move(request)),
        done_(std::move(done)),
        resolver_(strand),
        limit_timer_(strand) {}

  void start(std::chrono::steady_clock::duration limit) {
    limit_timer_.expires_after(limit);
    limit_timer_.async_wait([weak = weak_from_this()](error_code error) {
      if (auto self = weak.lock(); self && !error) self->stop(asio::error::timed_out);
    });
    asio::co_spawn(
        strand_,
        [self = shared_from_this()]() -> asio::awaitable<void> {
          auto result = co_await self->run();
          self->limit_timer_.cancel();
          self->done_(std::move(result));
        },
        asio::detached);
  }

  void abort() override {
    asio::post(strand_,
               [self = shared_from_this()] { self->stop(asio::error::operation_aborted); });
  }

 private:
  // On the strand: whatever the opening waits for fails at once.
  void stop(error_code reason) {
    if (stopped_) return;
    stopped_ = reason;
    resolver_.cancel();
    error_code ignored;
    std::visit(
        [&](auto& stream) {
          if (stream) beast::get_lowest_layer(*stream).close(ignored);
        },
        stream_);
  }

  // The reason the opening was stopped wins over the error that stopping caused.
  Failure failed(const error_code& error) const {
    return connection_failed(describe_error(stopped_ ? stopped_ : error));
  }

  asio::awaitable<Expected<OpenConnection>> run() {
    const url::Url& url = request_.url;
    bool secure = url.scheme == "wss";
    if (url.scheme != "ws" && !secure) co_return connection_failed(kUnsupportedScheme);

    error_code error;
    auto on_error = asio::redirect_error(asio::use_awaitable, error);
    auto endpoints = co_await resolver_.async_resolve(
        url.hostname(), std::to_string(url.effective_port()), on_error);
    if (error || stopped_) co_return failed(error);

    if (secure) {
      stream_ = std::make_unique<TlsStream>(strand_, tls_client_context());
    } else {
      stream_ = std::make_unique<PlainStream>(strand_);
    }
    co_await std::visit(
        [&](auto& stream) {
          return asio::async_connect(beast::get_lowest_layer(*stream), endpoints, on_error);
        },
        stream_);
    if (error || stopped_) co_return failed(error);

    if (secure) {
      auto& tls = std::get<std::unique_ptr<TlsStream>>(stream_)->next_layer().next_layer();
      if (!prepare_tls(tls, url.hostname()))
        co_return connection_failed("TLS error: cannot set the server name");
      co_await tls.async_handshake(asio::ssl::stream_base::client, on_error);
      if (error || stopped_) co_return failed(error);
    }

    beast::websocket::response_type response;
    error = co_await std::visit([&](auto& stream) { return upgrade(*stream, request_, response); },
                                stream_);
    if (stopped_) co_return failed(error);
    if (error == beast::websocket::error::upgrade_declined)
      co_return connection_failed(describe_declined_upgrade(response.result_int()));
    if (error) co_return failed(error);
    co_return OpenConnection{std::move(stream_), status_text(response.result_int())};
  }

  Strand strand_;
  HandshakeRequest request_;
  OpeningDone done_;
  tcp::resolver resolver_;
  asio::steady_timer limit_timer_;
  OpenStream stream_;
  error_code stopped_;
};

}  // namespace

std::shared_ptr<Opening> open_connection(Strand strand, HandshakeRequest request, OpeningDone done,
                                         std::chrono::steady_clock::duration limit) {
  // Each step of a connection continues the one before: it stays on the worker that ran that
  // one, instead of waking another for every message of a busy connection.
  Strand pinned = asio::prefer(strand, asio::execution::relationship.continuation);
  auto attempt = std::make_shared<Attempt>(pinned, std::move(request), std::move(done));
  attempt->start(limit);
  return attempt;
}

}  // namespace quorvelin::websocket
