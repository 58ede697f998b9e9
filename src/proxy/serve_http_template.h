#pragma once
// How serve_http serves HTTP/1.1 requests from a client: capture, forward upstream, capture the
// answer, deliver it; WebSocket upgrades are forwarded and then relayed byte for byte. Included by
// one file per client stream type, each making one instance, so the two compile side by side.

#include <array>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdio>
#include <limits>

#include "proxy/body_reading.h"
#include "proxy/client_watch.h"
#include "proxy/forwarding.h"
#include "proxy/message_writing.h"
#include "proxy/relay.h"
#include "proxy/serve_http.h"
#include "proxy/tunnel.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {
namespace http = beast::http;

// Sends the head with `body` (the head's own body is not sent): a large body goes out from where
// it is held, never copied into the message. The response itself is left as it came.
template <class ClientStream>
awaitable<bool> write_response_to_client(ClientStream& client, const Response& response,
                                         std::string_view body, http::verb method,
                                         bool keep_alive) {
  bool upgrade = response.result() == http::status::switching_protocols;
  std::optional<std::uint64_t> length;
  if (has_no_body(response, method))
    body = {};
  else
    length = body.size();
  std::string_view connection = upgrade ? "Upgrade" : keep_alive ? "" : "close";
  co_return !co_await write_message(client, forwarded_head(response, upgrade, length, connection),
                                    body);
}

// Delivers a response whose body is too large to hold as it comes: with the server's length
// when it gave one, else in chunks (or, to an HTTP/1.0 client, up to the close).
template <class ClientStream>
class PassOnToClient final : public BodyPassOn {
 public:
  PassOnToClient(ClientStream& client, ClientWatch<ClientStream>& watch, unsigned client_version,
                 bool keep_alive)
      : client_(client), watch_(watch), client_version_(client_version), keep_alive_(keep_alive) {}

  awaitable<bool> begin(const Response& kept, std::optional<std::uint64_t> length) override {
    begun_ = true;
    watch_.answer_begins();
    http::response<http::empty_body> head(kept.base());
    head.version(11);
    remove_hop_headers(head.base(), false);
    chunked_ = !length && client_version_ >= 11;
    if (length) {
      head.content_length(*length);
    } else {
      head.erase(http::field::content_length);
      head.chunked(chunked_);
    }
    // Without a length or chunks, only the close can tell the body's end.
    keep_open_ = keep_alive_ && (length || chunked_);
    head.keep_alive(keep_open_);
    http::response_serializer<http::empty_body> serializer(head);
    auto [error, n] = co_await http::async_write_header(client_, serializer, use_nothrow);
    if (error) co_return false;
    co_return co_await pass(kept.body());
  }

  awaitable<bool> pass(std::string_view bytes) override {
    if (bytes.empty()) co_return true;
    if (!chunked_) {
      auto [error, n] = co_await asio::async_write(client_, asio::buffer(bytes), use_nothrow);
      co_return !error;
    }
    char size_line[24];
    int size_length = std::snprintf(size_line, sizeof size_line, "%zx\r\n", bytes.size());
    std::array<asio::const_buffer, 3> chunk{
        asio::buffer(size_line, static_cast<std::size_t>(size_length)), asio::buffer(bytes),
        asio::buffer("\r\n", 2)};
    auto [error, n] = co_await asio::async_write(client_, chunk, use_nothrow);
    co_return !error;
  }

  awaitable<bool> end() override {
    if (!chunked_) co_return true;
    auto [error, n] =
        co_await asio::async_write(client_, asio::buffer("0\r\n\r\n", 5), use_nothrow);
    co_return !error;
  }

  bool begun() const override { return begun_; }
  tcp::socket* bare_client() override {
    if constexpr (std::is_same_v<ClientStream, beast::tcp_stream>)
      if (begun_ && !chunked_) return &client_.socket();
    return nullptr;
  }
  // Whether the connection may serve another request after this answer.
  bool keep_open() const { return keep_open_; }

 private:
  ClientStream& client_;
  ClientWatch<ClientStream>& watch_;
  unsigned client_version_;
  bool keep_alive_;
  bool begun_ = false;
  bool chunked_ = false;
  bool keep_open_ = false;
};

// How long a refused client's unread request is let go before its connection closes.
inline constexpr auto kLingerTime = std::chrono::seconds(2);

// Answers with the refusal; the caller then closes the connection. Meanwhile whatever the client
// still sends is read and dropped: a close with it unread would reset the connection, and the
// client could lose the answer.
template <class ClientStream>
awaitable<> refuse(ClientStream& client, const Refusal& refusal) {
  Response response = refusal_response(refusal);
  if (!co_await write_response_to_client(client, response, response.body(), http::verb::unknown,
                                         false))
    co_return;
  auto& socket = beast::get_lowest_layer(client);
  beast::error_code ignored;
  socket.socket().shutdown(tcp::socket::shutdown_send, ignored);
  socket.expires_after(kLingerTime);
  std::array<char, 16 * 1024> dropped;
  for (;;) {
    auto [error, n] = co_await socket.async_read_some(asio::buffer(dropped), use_nothrow);
    if (error) break;
  }
  socket.expires_never();
}

template <class ClientStream>
awaitable<> serve_requests(ClientConnection& connection, ClientStream& client,
                           beast::flat_buffer& buffer, ClientWatch<ClientStream>& watch,
                           const std::optional<std::string>& tunnel_origin) {
  Engine& engine = *connection.engine;
  const ConnectionLimits& limits = engine.limits;
  auto& deadline = connection.deadline;
  for (bool first = true;; first = false) {
    connection.idle = true;
    if (connection.stopping) co_return;
    // A connection that holds no request yet may wait for one as long as a head may take when
    // new, and as long as it may idle when kept alive.
    if (buffer.size() == 0) {
      deadline.expires_after(first ? limits.header_timeout : limits.keep_alive_timeout);
      if (co_await watch.next_bytes()) co_return;
    } else {
      // The client sent on during the exchange: its reads of the head below are the only ones.
      co_await watch.settle();
    }
    RequestParser parser;
    parser.header_limit(kRequestHeaderLimit);
    parser.body_limit(limits.max_body_bytes);
    beast::error_code header_error = parse_buffered_head(parser, buffer);
    if (header_error == http::error::need_more) {
      deadline.expires_after(limits.header_timeout);
      std::tie(header_error, std::ignore) =
          co_await http::async_read_header(client, buffer, parser, use_nothrow);
    }
    if (header_error) {
      if (auto refusal = refusal_of_unreadable_request(header_error))
        co_await refuse(client, *refusal);
      co_return;
    }
    if (auto refusal = refusal_of_framing(parser.get(), parser.chunked())) {
      co_await refuse(client, *refusal);
      co_return;
    }
    deadline.expires_never();
    connection.idle = false;
    auto received_at = std::chrono::system_clock::now();

    // Bodies are held whole, within what all exchanges may hold at once: an announced length
    // that does not fit is refused before the client sends it.
    ByteBudget::Reservation body_share;
    beast::error_code body_error;
    if (!parser.is_done()) {
      body_share = engine.body_budget->reserve();
      if (!body_share.hold(parser.content_length().value_or(0))) {
        body_error = no_room_for_body();
      } else {
        if (contains_token(parser.get()[http::field::expect], "100-continue")) {
          static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          auto [error, n] =
              co_await asio::async_write(client, asio::buffer(kContinue), use_nothrow);
          if (error) co_return;
        }
        body_error = co_await read_request_body(client, buffer, parser, limits.max_body_bytes,
                                                {deadline, limits.body_timeout}, body_share);
      }
    }
    unsigned version = parser.get().version();
    Request request = parser.release();
    if (tunnel_origin && request.target().starts_with('/'))
      request.target(*tunnel_origin + std::string(request.target()));

    CaptureHandler hooks(engine.hooks);
    if (body_error) {
      // The client went away, stalled, sent too much or a malformed body, or the proxy had no
      // room for it: captured, then recorded as aborted.
      request.body().clear();
      hooks.capture_request(request, received_at);
      if (auto refusal = refusal_of_unreadable_request(body_error))
        co_await refuse(client, *refusal);
      co_return;
    }
    // The target is read once, for the capture and for forwarding.
    std::optional<AbsoluteUrl> target_url;
    if (request.method() != http::verb::connect) target_url = parse_absolute_url(request.target());
    hooks.capture_request(request, received_at, limits.kept_body_bytes, target_url);
    http::verb method = request.method();
    bool keep_alive = request.keep_alive();

    if (method == http::verb::connect && !tunnel_origin) {
      co_await serve_tunnel(connection, buffer, std::string(request.target()));
      co_return;
    }

    bool upgrade = is_websocket_upgrade(request);
    auto target = upstream_target(request, target_url, upgrade);
    PassOnToClient<ClientStream> pass_on(client, watch, version,
                                         keep_alive && !connection.stopping);
    auto& upstream = connection.upstream;
    auto exchange_once = [&]() {
      return exchange(*upstream, request, limits.kept_body_bytes, pass_on);
    };
    Expected<Exchanged> answer = fail(target ? "" : target.error());
    if (target) {
      watch.exchange_begins(version >= 11);
      bool reused = upstream && upstream->reusable && upstream->target == *target;
      Expected<void> opened;
      if (!reused) opened = co_await open_upstream(connection, *target);
      if (opened) {
        answer = co_await exchange_once();
        if (!answer && reused && !watch.gone() && !pass_on.begun() && !connection.aborted) {
          // A kept-alive server connection may have closed meanwhile: one fresh try.
          opened = co_await open_upstream(connection, *target);
          if (opened) answer = co_await exchange_once();
        }
      }
      watch.exchange_ended();
      if (!opened) answer = opened.failure();
      if (!answer && connection.aborted) answer = fail(std::string(kStoppingReason));
      if (!answer) upstream.reset();
    }
    bool client_gone = watch.gone();

    // With the client gone, or part of the answer already sent, nothing more can be said to it.
    if (client_gone || (!answer && pass_on.begun())) co_return;
    if (!answer) {
      Response response = bad_gateway(answer.error(), version);
      co_await write_response_to_client(client, response, response.body(), method,
                                        keep_alive && !connection.stopping);
      if (!keep_alive) co_return;
      continue;
    }
    Response& response = answer->response;
    if (upgrade && response.result() == http::status::switching_protocols) {
      // The upgraded connection is relayed, not captured further. Its session ends with it:
      // completed when both sides closed in order, else aborted.
      if (!co_await write_response_to_client(client, response, {}, method, false)) co_return;
      co_await watch.settle();
      bool closed_in_order = upstream->tls
                                 ? co_await relay(client, buffer, *upstream->tls, upstream->buffer)
                                 : co_await relay(client, buffer, upstream->tcp, upstream->buffer);
      if (closed_in_order) hooks.capture_response(response);
      co_return;
    }
    if (!response.keep_alive()) upstream->reusable = false;
    SharedBody body = hooks.capture_response(response, answer->body_size);
    if (answer->passed_on) {
      if (!pass_on.keep_open()) co_return;
      continue;
    }
    bool keep_open = keep_alive && !connection.stopping;
    if (!co_await write_response_to_client(client, response, *body, method, keep_open) ||
        !keep_open)
      co_return;
  }
}

template <class ClientStream>
awaitable<> serve_http(ClientConnection& connection, ClientStream& client,
                       beast::flat_buffer& buffer, std::optional<std::string> tunnel_origin) {
  ClientWatch<ClientStream> watch(connection, client, buffer);
  // The watch's read refers to the stream and the buffer: it is over before they may go, even
  // when serving failed.
  std::exception_ptr failure;
  try {
    co_await serve_requests(connection, client, buffer, watch, tunnel_origin);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await watch.settle();
  connection.deadline.expires_never();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvelin::proxy
