#pragma once
// Reading a message body after its head, on either side of the proxy: in large blocks (a body
// may be hundreds of megabytes), each read with its own time limit when one is given.

#include <sys/mman.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/byte_budget.h"
#include "proxy/body_splice.h"
#include "proxy/engine.h"
#include "proxy/message_parser.h"

namespace quorvelin::proxy {

// The most one read takes while a body of a known length is read straight into its place.
inline constexpr std::size_t kBodyReadBlock = 1024 * 1024;
// Other bodies go through the parser, which reads at most this much at once into the read
// buffer; the buffer gives the room back afterwards, so that idle connections stay small.
inline constexpr std::size_t kParserReadBlock = 64 * 1024;
// The most one read takes of a body with a length that is passed on as it comes.
inline constexpr std::size_t kPassOnBlock = 256 * 1024;

// A body that the memory or the budget of held bodies has no room for.
inline beast::error_code no_room_for_body() {
  return boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
}

// A time limit on each read of a client's request body, kept by its connection's deadline.
struct ReadTimeLimit {
  ConnectionDeadline& deadline;
  std::chrono::milliseconds each;
};

inline void expire_after(const std::optional<ReadTimeLimit>& limit) {
  if (limit) limit->deadline.expires_after(limit->each);
}

// Makes the pages of `body`'s room from `from` to `to` (within its capacity) present in one call,
// where touching them would fault once a page: in a virtual machine each fault is costly.
inline void make_room_present(std::string& body, std::size_t from, std::size_t to) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  auto start = reinterpret_cast<std::uintptr_t>(body.data()) + from;
  auto end = reinterpret_cast<std::uintptr_t>(body.data()) + to;
  start = (start + kPage - 1) & ~(kPage - 1);
  end &= ~(kPage - 1);
  // A kernel without it leaves the pages to fault as they are touched.
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

// The rest of a body of `length` bytes, into `body`: first what the buffer already holds, then
// from the stream into the string itself. The string takes its whole length at once, so the
// bytes are written once and the body holds no spare room.
template <class Stream>
awaitable<beast::error_code> read_known_length(Stream& stream, beast::flat_buffer& buffer,
                                               std::string& body, std::uint64_t length,
                                               const std::optional<ReadTimeLimit>& time_limit) {
  // A length no memory can hold (too long for a string, or refused) fails this exchange only.
  try {
    body.reserve(static_cast<std::size_t>(length));
  } catch (const std::exception&) {
    co_return no_room_for_body();
  }
  std::size_t buffered = std::min<std::size_t>(buffer.size(), length);
  body.resize(buffered);
  if (buffered > 0) std::memcpy(body.data(), buffer.data().data(), buffered);
  buffer.consume(buffered);
  // The string grows a block at a time ahead of the reads, so that each byte is zeroed once.
  std::size_t filled = buffered;
  beast::error_code result;
  while (filled < length) {
    if (filled == body.size()) {
      std::size_t grown = std::min<std::size_t>(length, filled + kBodyReadBlock);
      make_room_present(body, filled, grown);
      body.resize(grown);
    }
    expire_after(time_limit);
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

// A body read without a length grew by doubling; a large one left with much spare room gives it
// back (one copy), so that a stored body holds little more than its bytes.
inline void give_back_spare_room(std::string& body) {
  if (body.size() >= kBodyReadBlock && body.capacity() - body.size() > body.size() / 16)
    body.shrink_to_fit();
}

// Reads the rest of a request's body, at most `limit` bytes (the parser's own limit), into the
// parser's message, its room held within `share`: a length is held whole before a byte is read;
// chunks grow the room by a quarter (at least what one read can add), each step held before it
// is taken. What the share cannot hold ends the read with not_enough_memory. `parser` is done
// with after it, whatever it says, and its message is taken with release().
template <class Stream>
awaitable<beast::error_code> read_request_body(Stream& stream, beast::flat_buffer& buffer,
                                               RequestParser& parser, std::uint64_t limit,
                                               ReadTimeLimit time_limit,
                                               ByteBudget::Reservation& share) {
  beast::error_code result;
  if (parser.is_done()) co_return result;
  if (auto length = parser.content_length(); length && !parser.chunked()) {
    if (!share.hold(*length)) co_return no_room_for_body();
    result = co_await read_known_length(stream, buffer, parser.get().body(), *length, time_limit);
  } else {
    std::string& body = parser.get().body();
    buffer.reserve(kParserReadBlock);
    while (!parser.is_done()) {
      // Room for what one read can add (the read block and what the buffer held already).
      std::size_t wanted = static_cast<std::size_t>(
          std::min<std::uint64_t>(limit, body.size() + kParserReadBlock + buffer.size()));
      if (body.capacity() < wanted) {
        std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>(limit, std::max(wanted, body.size() + body.size() / 4)));
        if (!share.hold(room)) {
          result = no_room_for_body();
          break;
        }
        body.reserve(room);
      }
      expire_after(time_limit);
      auto [error, n] = co_await beast::http::async_read_some(stream, buffer, parser, use_nothrow);
      if (error) {
        result = error;
        break;
      }
    }
    buffer.shrink_to_fit();
    // A small body keeps no read block's room while its exchange goes on.
    if (body.size() < kBodyReadBlock) {
      body.shrink_to_fit();
      share.hold(body.capacity());
    }
  }
  time_limit.deadline.expires_never();
  co_return result;
}

// Where a response body goes that is too large to hold: the client gets the head with the part
// kept so far, then the rest as it comes. Each step answers false once the client is gone.
class BodyPassOn {
 public:
  virtual ~BodyPassOn() = default;
  // `kept` holds the head and the first part of the body; `length` is the whole body's when the
  // server gave one.
  virtual awaitable<bool> begin(const Response& kept, std::optional<std::uint64_t> length) = 0;
  virtual awaitable<bool> pass(std::string_view bytes) = 0;
  virtual awaitable<bool> end() = 0;
  // Whether begin() was called: the client then has had part of the answer.
  virtual bool begun() const = 0;
  // After begin(), the client's socket when pass() would write the bytes to it as they are
  // (plain TCP, no chunks), so that they may be moved there without the proxy's copy.
  virtual tcp::socket* bare_client() { return nullptr; }
};

// The outcome of reading a body `keep` bytes of which are held.
struct ReadBody {
  beast::error_code error;
  std::uint64_t size = 0;  // of the whole body, as read so far
  bool passed_on = false;  // the body was larger than `keep` and went through the pass-on
};

// read_body, holding at most `keep` bytes of the body in the message: the rest goes through
// `pass_on`, which then also has had the part held. A pass-on that finds the client gone ends
// the read with operation_aborted.
template <class Stream>
awaitable<ReadBody> read_body_keeping(Stream& stream, beast::flat_buffer& buffer,
                                      ResponseParser& parser, std::size_t keep,
                                      BodyPassOn& pass_on) {
  ReadBody read;
  std::string& body = parser.get().body();
  if (parser.is_done()) co_return read;
  std::optional<std::uint64_t> length;
  if (auto given = parser.content_length(); given && !parser.chunked()) length = *given;
  auto client_gone = [&] {
    read.error = asio::error::operation_aborted;
    return read;
  };
  if (length && *length <= keep) {
    read.error = co_await read_known_length(stream, buffer, body, *length, std::nullopt);
    read.size = body.size();
    co_return read;
  }
  if (length) {
    read.error = co_await read_known_length(stream, buffer, body, keep, std::nullopt);
    read.size = body.size();
    if (read.error) co_return read;
    read.passed_on = true;
    if (!co_await pass_on.begin(parser.get(), length)) co_return client_gone();
    // Made here on first use (a spliced body needs none), not in the coroutine's frame, which
    // every exchange would otherwise allocate.
    std::unique_ptr<char[]> chunk;
    while (read.size < *length) {
      if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        tcp::socket* client = pass_on.bare_client();
        if (client && buffer.size() == 0) {
          Spliced spliced = co_await splice_body(stream.socket(), *client, *length - read.size);
          read.size += spliced.moved;
          if (spliced.client_gone) co_return client_gone();
          if (spliced.error) {
            read.error = spliced.error;
            co_return read;
          }
          if (!spliced.unavailable) break;
        }
      }
      if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(kPassOnBlock);
      std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(*length - read.size, kPassOnBlock));
      std::string_view bytes;
      if (buffer.size() > 0) {
        std::size_t n = std::min(wanted, buffer.size());
        std::memcpy(chunk.get(), buffer.data().data(), n);
        buffer.consume(n);
        bytes = {chunk.get(), n};
      } else {
        auto [error, n] =
            co_await stream.async_read_some(asio::buffer(chunk.get(), wanted), use_nothrow);
        bytes = {chunk.get(), n};
        if (error && n == 0) {
          read.error = error == asio::error::eof ? beast::http::error::partial_message : error;
          co_return read;
        }
      }
      read.size += bytes.size();
      if (!co_await pass_on.pass(bytes)) co_return client_gone();
    }
    if (!co_await pass_on.end()) co_return client_gone();
    co_return read;
  }
  // Chunked, or up to the server's close: whatever the parser adds past `keep` is passed on.
  buffer.reserve(kParserReadBlock);
  while (!parser.is_done()) {
    auto [error, n] = co_await beast::http::async_read_some(stream, buffer, parser, use_nothrow);
    if (body.size() > keep) {
      read.size += body.size() - keep;
      if (!read.passed_on) {
        read.passed_on = true;
        std::string rest = body.substr(keep);
        body.resize(keep);
        if (!co_await pass_on.begin(parser.get(), std::nullopt) || !co_await pass_on.pass(rest))
          co_return client_gone();
      } else {
        if (!co_await pass_on.pass(std::string_view(body).substr(keep))) co_return client_gone();
        body.resize(keep);
      }
    }
    if (error) {
      read.error = error;
      break;
    }
  }
  buffer.shrink_to_fit();
  give_back_spare_room(body);
  read.size += body.size();
  if (read.passed_on && !read.error && !co_await pass_on.end()) co_return client_gone();
  co_return read;
}

}  // namespace quorvelin::proxy
