// One request and its response over an open upstream connection.

#include <boost/beast/http/read.hpp>
#include <limits>

#include "proxy/body_reading.h"
#include "proxy/message_writing.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {
namespace http = beast::http;
namespace {

constexpr std::uint32_t kResponseHeaderLimit = 256 * 1024;

template <class Stream>
awaitable<Expected<Exchanged>> exchange_on(Stream& stream, beast::flat_buffer& buffer,
                                           Request& request, std::size_t keep,
                                           BodyPassOn& pass_on) {
  if (auto write_error = co_await write_message(stream, serialized_head(request), request.body()))
    co_return fail(write_error.message());
  for (;;) {
    ResponseParser parser;
    parser.header_limit(kResponseHeaderLimit);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    if (request.method() == http::verb::head) parser.skip(true);
    auto [head_error, head] = co_await http::async_read_header(stream, buffer, parser, use_nothrow);
    if (head_error) co_return fail(head_error.message());
    // Interim answers are the proxy's business only; the client gets the final one.
    unsigned status = parser.get().result_int();
    if (status >= 100 && status < 200 && status != 101) continue;  // never with a body
    ReadBody read = co_await read_body_keeping(stream, buffer, parser, keep, pass_on);
    if (read.error) co_return fail(read.error.message());
    co_return Exchanged{parser.release(), read.size, read.passed_on};
  }
}

}  // namespace

awaitable<Expected<Exchanged>> exchange(Upstream& upstream, Request& request, std::size_t keep,
                                        BodyPassOn& pass_on) {
  if (upstream.tls)
    co_return co_await exchange_on(*upstream.tls, upstream.buffer, request, keep, pass_on);
  co_return co_await exchange_on(upstream.tcp, upstream.buffer, request, keep, pass_on);
}

}  // namespace quorvelin::proxy
