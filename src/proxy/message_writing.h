#pragma once
// Writing a message head and its body on either side of the proxy. The head is laid out here in
// one string, which costs a fraction of Beast's serializer; a small body joins it, so that the
// message leaves in one write (one TLS record), and on plain TCP a message the socket takes at
// once is written without an asynchronous operation (when the socket was made non-blocking, as the
// proxy's are: it waits on no socket with a blocking call).

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "proxy/engine.h"

namespace quorvelin::proxy {

// The head as it goes on the wire, the blank line after the fields included.
std::string serialized_head(const beast::http::request_header<>& head);
// A response's head as the proxy passes it on, in HTTP/1.1, leaving the message as it came: the
// fields that concern one hop left out (Upgrade kept when `upgrade`), the server's Content-Length
// too when `content_length` gives this hop's own, and Connection set to `connection` (none when
// empty).
std::string forwarded_head(const beast::http::response_header<>& head, bool upgrade,
                           std::optional<std::uint64_t> content_length,
                           std::string_view connection);

inline constexpr std::size_t kBodyJoiningHead = 16 * 1024;

template <class Stream>
awaitable<beast::error_code> write_message(Stream& stream, std::string head,
                                           std::string_view body) {
  if (body.size() <= kBodyJoiningHead) {
    head.append(body);
    body = {};
  }
  std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  std::size_t written = 0;
  if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
    auto& socket = stream.socket();
    if (socket.non_blocking()) {
      beast::error_code error;
      written = socket.write_some(buffers, error);
      if (error && error != asio::error::would_block) co_return error;
      if (written == head.size() + body.size()) co_return beast::error_code();
    }
  }
  beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(buffers);
  rest.consume(written);
  auto [error, n] = co_await asio::async_write(stream, rest, use_nothrow);
  co_return error;
}

}  // namespace quorvelin::proxy
