#pragma once
// Reading a message body after its head, on either side of the proxy: in large blocks (a body
// may be hundreds of megabytes), each read with its own time limit when one is given.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "proxy/engine.h"

namespace quorvelin::proxy {

// The most one read takes while a body of a known length is read straight into its place.
inline constexpr std::size_t kBodyReadBlock = 1024 * 1024;
// Other bodies go through the parser, which reads at most this much at once into the read
// buffer; the buffer gives the room back afterwards, so that idle connections stay small.
inline constexpr std::size_t kParserReadBlock = 64 * 1024;

template <class Stream>
void expire_after(Stream& stream, std::optional<std::chrono::milliseconds> timeout) {
  if (timeout) beast::get_lowest_layer(stream).expires_after(*timeout);
}

// The rest of a body of `length` bytes, into `body`: first what the buffer already holds, then
// from the stream into the string itself. The string takes its whole length at once, so the
// bytes are written once and the body holds no spare room.
template <class Stream>
awaitable<beast::error_code> read_known_length(Stream& stream, beast::flat_buffer& buffer,
                                               std::string& body, std::uint64_t length,
                                               std::optional<std::chrono::milliseconds> timeout) {
  // A length no memory can hold (too long for a string, or refused) fails this exchange only.
  try {
    body.reserve(static_cast<std::size_t>(length));
  } catch (const std::exception&) {
    co_return boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
  }
  std::size_t buffered = std::min<std::size_t>(buffer.size(), length);
  body.resize(buffered);
  if (buffered > 0) std::memcpy(body.data(), buffer.data().data(), buffered);
  buffer.consume(buffered);
  // The string grows a block at a time ahead of the reads, so that each byte is zeroed once.
  std::size_t filled = buffered;
  beast::error_code result;
  while (filled < length) {
    if (filled == body.size()) body.resize(std::min<std::size_t>(length, filled + kBodyReadBlock));
    expire_after(stream, timeout);
    auto [error, n] = co_await stream.async_read_some(
        asio::buffer(body.data() + filled, body.size() - filled), use_nothrow);
    filled += n;
    if (error) {
      result = error == asio::error::eof ? beast::http::error::partial_message : error;
      break;
    }
  }
  body.resize(filled);
  co_return result;
}

// Reads the rest of the message's body into the parser's message; `parser` is done with after
// it, whatever it says, and its message is taken with release().
template <class Stream, class Parser>
awaitable<beast::error_code> read_body(Stream& stream, beast::flat_buffer& buffer, Parser& parser,
                                       std::optional<std::chrono::milliseconds> read_timeout) {
  beast::error_code result;
  if (parser.is_done()) co_return result;
  if (auto length = parser.content_length(); length && !parser.chunked()) {
    result = co_await read_known_length(stream, buffer, parser.get().body(), *length, read_timeout);
  } else {
    buffer.reserve(kParserReadBlock);
    while (!parser.is_done()) {
      expire_after(stream, read_timeout);
      auto [error, n] = co_await beast::http::async_read_some(stream, buffer, parser, use_nothrow);
      if (error) {
        result = error;
        break;
      }
    }
    buffer.shrink_to_fit();
    // The string grew by doubling; a large body left with much spare room gives it back (one
    // copy), so that a stored body holds little more than its bytes.
    std::string& body = parser.get().body();
    if (body.size() >= kBodyReadBlock && body.capacity() - body.size() > body.size() / 16)
      body.shrink_to_fit();
  }
  if (read_timeout) beast::get_lowest_layer(stream).expires_never();
  co_return result;
}

}  // namespace quorvelin::proxy
