// One request and its response over an open upstream connection.

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <limits>

#include "proxy/body_reading.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {
namespace http = beast::http;
namespace {

constexpr std::uint32_t kResponseHeaderLimit = 256 * 1024;

template <class Stream>
awaitable<Expected<Response>> exchange_on(Stream& stream, beast::flat_buffer& buffer,
                                          Request& request) {
  auto [write_error, written] = co_await http::async_write(stream, request, use_nothrow);
  if (write_error) co_return fail(write_error.message());
  for (;;) {
    http::response_parser<http::string_body> parser;
    parser.header_limit(kResponseHeaderLimit);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    if (request.method() == http::verb::head) parser.skip(true);
    auto [head_error, head] = co_await http::async_read_header(stream, buffer, parser, use_nothrow);
    if (head_error) co_return fail(head_error.message());
    if (auto body_error = co_await read_body(stream, buffer, parser, std::nullopt))
      co_return fail(body_error.message());
    Response response = parser.release();
    // Interim answers are the proxy's business only; the client gets the final one.
    if (response.result_int() >= 100 && response.result_int() < 200 &&
        response.result() != http::status::switching_protocols)
      continue;
    co_return std::move(response);
  }
}

}  // namespace

awaitable<Expected<Response>> exchange(Upstream& upstream, Request& request) {
  if (upstream.tls) co_return co_await exchange_on(*upstream.tls, upstream.buffer, request);
  co_return co_await exchange_on(*upstream.plain, upstream.buffer, request);
}

}  // namespace quorvelin::proxy
