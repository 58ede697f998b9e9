#pragma once
// Reading a message body after its head, on either side of the proxy: in large blocks (a body
// may be hundreds of megabytes), each read with its own time limit when one is given.

#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <optional>

#include "proxy/engine.h"

namespace quorvelin::proxy {

// Room the read buffer gets while a body is read; it is given back afterwards, so that idle
// connections stay small.
inline constexpr std::size_t kBodyReadBlock = 256 * 1024;

template <class Stream, class Parser>
awaitable<beast::error_code> read_body(Stream& stream, beast::flat_buffer& buffer, Parser& parser,
                                       std::optional<std::chrono::milliseconds> read_timeout) {
  beast::error_code result;
  if (parser.is_done()) co_return result;
  // Small bodies mostly came with their head; only a large or unknown length gets the room.
  auto length = parser.content_length();
  bool large = !length || *length > kBodyReadBlock / 4;
  if (large) buffer.reserve(kBodyReadBlock);
  while (!parser.is_done()) {
    if (read_timeout) beast::get_lowest_layer(stream).expires_after(*read_timeout);
    auto [error, n] = co_await beast::http::async_read_some(stream, buffer, parser, use_nothrow);
    if (error) {
      result = error;
      break;
    }
  }
  if (read_timeout) beast::get_lowest_layer(stream).expires_never();
  if (large) buffer.shrink_to_fit();
  co_return result;
}

}  // namespace quorvelin::proxy
