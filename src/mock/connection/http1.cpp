#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>

#include "mock/connection/connection.h"
#include "mock/pipeline.h"
#include "runtime/use_nothrow.h"

namespace quorvelin::mock {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

std::string status_line(std::uint16_t status) {
  std::string line = "HTTP/1.1 " + std::to_string(status) + " ";
  if (http::int_to_status(status) != http::status::unknown)
    line.append(http::obsolete_reason(static_cast<http::status>(status)));
  line.append("\r\n");
  return line;
}

std::string response_head(const MockHttpAnswer& answer, bool keep_alive) {
  std::string head = status_line(answer.status);
  for (const auto& [name, value] : answer.headers) {
    head.append(name).append(": ").append(value).append("\r\n");
  }
  if (answer.status != 204 && answer.status != 304)
    head.append("Content-Length: ").append(std::to_string(answer.body.size())).append("\r\n");
  if (!keep_alive) head.append("Connection: close\r\n");
  head.append("\r\n");
  return head;
}

asio::awaitable<void> write_refusal(Connection& connection, std::uint16_t status) {
  MockHttpAnswer answer;
  answer.status = status;
  std::string head = response_head(answer, false);
  co_await asio::async_write(connection.socket, asio::buffer(head), use_nothrow);
  boost::system::error_code ignored;
  connection.socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

// RFC 9112: only a final, single "chunked" frames a request body read to its end; any other
// coding, or a length beside it, leaves the body's end in doubt (request smuggling).
bool framing_is_sound(const http::request<http::string_body>& request) {
  bool any_coding = false;
  bool ends_chunked = false;
  auto [field, end] = request.equal_range(http::field::transfer_encoding);
  for (; field != end; ++field) {
    std::string_view list = field->value();
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      std::string_view coding = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
        coding.remove_prefix(1);
      while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
        coding.remove_suffix(1);
      if (coding.empty()) continue;
      if (ends_chunked) return false;  // chunked applied more than once, or not last
      any_coding = true;
      ends_chunked = boost::beast::iequals(coding, "chunked");
    }
  }
  if (request.count(http::field::transfer_encoding) == 0) return true;
  return any_coding && ends_chunked && request.count(http::field::content_length) == 0;
}

// The status a request head that could not be read is refused with, or none when the client
// went away (or broke off) rather than sending something malformed.
std::optional<std::uint16_t> refusal_status(const boost::system::error_code& error) {
  if (error == http::error::header_limit) return 431;
  if (error == http::error::body_limit) return 413;  // a declared length over the limit
  if (error == http::error::end_of_stream || error == http::error::partial_message) return {};
  if (error.category() == http::make_error_code(http::error::bad_method).category()) return 400;
  return {};
}

bool expects_continue(const http::request<http::string_body>& request) {
  auto expect = request.find(http::field::expect);
  return expect != request.end() && boost::beast::iequals(expect->value(), "100-continue");
}

MockRequestHead head_of(const http::request<http::string_body>& request) {
  MockRequestHead head;
  head.method = std::string(request.method_string());
  head.target = std::string(request.target());
  head.fields.reserve(8);
  for (const auto& field : request)
    head.fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
  return head;
}

// Peeks, so that a request the client sent meanwhile stays unread for the next round. The end of
// the client's bytes is no hang-up: a client may shut down its sending side and still read the
// answer. Only a reset or another error says that nobody reads any more.
asio::awaitable<void> close_on_hangup(std::shared_ptr<Connection> connection) {
  char byte = 0;
  auto [error, peeked] = co_await connection->socket.async_receive(
      asio::buffer(&byte, 1), asio::socket_base::message_peek, use_nothrow);
  if (error && error != asio::error::operation_aborted && error != asio::error::eof)
    connection->close();
}

// Beast keeps a field's name and value lengths in 16 bits and throws, out of the read itself,
// for a longer one: such a field must end the head's read as over the limit instead.
class RequestParser : public http::request_parser<http::string_body> {
 private:
  void on_field_impl(http::field name, boost::beast::string_view name_string,
                     boost::beast::string_view value, boost::system::error_code& error) override {
    if (name_string.size() > kMaxHeaderFieldBytes || value.size() > kMaxHeaderFieldBytes) {
      error = http::error::header_limit;
      return;
    }
    get().insert(name, name_string, value);
  }
};

}  // namespace

asio::awaitable<void> serve_http1(const std::shared_ptr<Connection>& connection,
                                  boost::beast::flat_buffer& buffer) {
  auto& socket = connection->socket;
  std::weak_ptr<Connection> weak = connection;
  connection->control.set_hangup_watch([weak] {
    auto alive = weak.lock();
    if (!alive || alive->watching_hangup) return;
    alive->watching_hangup = true;
    asio::co_spawn(alive->socket.get_executor(), close_on_hangup(alive), asio::detached);
  });
  // The first head's time runs from the accept (see serve_mock_connection).
  for (bool first = true;; first = false) {
    const ConnectionTimeouts timeouts = connection_timeouts();
    if (!first) connection->expire_after(timeouts.idle);
    RequestParser parser;
    parser.header_limit(kMaxHeaderBytes);
    parser.body_limit(kMaxBodyBytes);
    auto [head_error, head_bytes] =
        co_await http::async_read_header(socket, buffer, parser, use_nothrow);
    if (head_error) {
      if (auto status = refusal_status(head_error)) co_await write_refusal(*connection, *status);
      co_return;
    }
    if (!framing_is_sound(parser.get())) {
      co_await write_refusal(*connection, 400);
      co_return;
    }
    BodyBudget::Reservation body_share = connection->state->bodyBudget->reserve();
    if (!body_share.hold(parser.content_length().value_or(0))) {
      co_await write_refusal(*connection, 503);
      co_return;
    }
    if (expects_continue(parser.get()) && !parser.is_done()) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      auto [error, written] =
          co_await asio::async_write(socket, asio::buffer(kContinue), use_nothrow);
      if (error) co_return;
    }
    while (!parser.is_done()) {
      connection->expire_after(timeouts.body);
      auto [body_error, body_bytes] =
          co_await http::async_read_some(socket, buffer, parser, use_nothrow);
      if (body_error) {
        // A body that cannot be read is never handled as an empty one.
        if (auto status = refusal_status(body_error)) co_await write_refusal(*connection, *status);
        co_return;
      }
      if (!parser.content_length() && !body_share.hold(parser.get().body().size())) {
        co_await write_refusal(*connection, 503);
        co_return;
      }
    }
    connection->lift_deadline();
    http::request<http::string_body> request = parser.release();
    const bool keep_alive = request.keep_alive();
    const MockRequestHead request_head = head_of(request);
    MockHttpAnswer answer =
        co_await handle_mock_request(request_head, std::move(request.body()), connection->state,
                                     connection->remote_addr, connection->control);
    if (connection->watching_hangup) {
      connection->watching_hangup = false;
      boost::system::error_code ignored;
      socket.cancel(ignored);
    }
    if (answer.abandon || connection->control.closed()) co_return;

    std::string head = response_head(answer, keep_alive);
    std::array<asio::const_buffer, 2> buffers{
        asio::buffer(head), answer.send_body ? asio::buffer(answer.body) : asio::const_buffer()};
    auto [write_error, written] = co_await asio::async_write(socket, buffers, use_nothrow);
    if (write_error || !keep_alive) {
      boost::system::error_code ignored;
      socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
      co_return;
    }
  }
}

}  // namespace quorvelin::mock
