#pragma once
// Byte-for-byte relaying between two streams, for raw tunnels and upgraded connections.

#include <array>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/stream_traits.hpp>

#include "proxy/engine.h"

namespace quorvelin::proxy {

template <class Stream>
void close_lowest(Stream& stream) {
  beast::error_code ignored;
  beast::get_lowest_layer(stream).socket().close(ignored);
}

template <class Stream>
inline constexpr bool is_tls_stream = false;
template <class Next>
inline constexpr bool is_tls_stream<asio::ssl::stream<Next>> = true;

// Passes an orderly ending on: TLS says close_notify (a bare TCP close reads as a truncation
// attack to the peer), plain TCP half-closes.
template <class Stream>
awaitable<> end_sending(Stream& stream) {
  if constexpr (is_tls_stream<Stream>) {
    co_await stream.async_shutdown(use_nothrow);
  } else {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }
}

// Copies `from` to `to` until `from` ends; an ending is passed on to `to`, a failure closes both.
// Whether `from` ended in order.
template <class From, class To>
awaitable<bool> pump(From& from, To& to) {
  std::array<char, 64 * 1024> chunk;
  for (;;) {
    auto [read_error, n] = co_await from.async_read_some(asio::buffer(chunk), use_nothrow);
    if (n > 0) {
      auto [write_error, written] =
          co_await asio::async_write(to, asio::buffer(chunk.data(), n), use_nothrow);
      if (write_error) break;
    }
    if (read_error == asio::error::eof) {
      co_await end_sending(to);
      co_return true;
    }
    if (read_error) break;
  }
  close_lowest(from);
  close_lowest(to);
  co_return false;
}

// Delivers what each side had already sent, then relays both ways until both have ended.
// Whether both ended in order.
template <class A, class B>
awaitable<bool> relay(A& a, beast::flat_buffer& from_a, B& b, beast::flat_buffer& from_b) {
  using namespace asio::experimental::awaitable_operators;
  if (from_a.size() > 0) {
    auto [error, n] = co_await asio::async_write(b, from_a.data(), use_nothrow);
    from_a.consume(n);
    if (error) co_return false;
  }
  if (from_b.size() > 0) {
    auto [error, n] = co_await asio::async_write(a, from_b.data(), use_nothrow);
    from_b.consume(n);
    if (error) co_return false;
  }
  auto [a_ended, b_ended] = co_await (pump(a, b) && pump(b, a));
  co_return a_ended&& b_ended;
}

}  // namespace quorvelin::proxy
