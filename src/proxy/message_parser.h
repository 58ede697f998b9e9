#pragma once
// The parser of the proxy's messages on both sides: Beast's, except that a header field too long
// for its fields to hold (64 KiB) fails the read as a head too large instead of throwing out of
// it, which would leave the connection without an answer.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <limits>

namespace quorvelin::proxy {

template <bool isRequest>
class MessageParser final
    : public boost::beast::http::parser<isRequest, boost::beast::http::string_body> {
 private:
  void on_field_impl(boost::beast::http::field name, boost::beast::string_view name_string,
                     boost::beast::string_view value, boost::beast::error_code& error) override {
    // The most the fields take of a name or a value (each is kept with two bytes more).
    constexpr std::size_t kLongest = std::numeric_limits<std::uint16_t>::max() - 2;
    if (name_string.size() > kLongest || value.size() > kLongest) {
      error = boost::beast::http::error::header_limit;
      return;
    }
    this->get().insert(name, name_string, value);
  }
};

using RequestParser = MessageParser<true>;
using ResponseParser = MessageParser<false>;

// Parses a head from what `buffer` holds, without reading (an asynchronous read that finds its
// bytes buffered completes through the event loop); need_more when it holds only part of one.
template <class Parser>
boost::beast::error_code parse_buffered_head(Parser& parser, boost::beast::flat_buffer& buffer) {
  boost::beast::error_code error;
  while (!error && !parser.is_header_done()) {
    std::size_t used = parser.put(buffer.data(), error);
    buffer.consume(used);
    if (!error && used == 0) error = boost::beast::http::error::need_more;
  }
  return error;
}

}  // namespace quorvelin::proxy
