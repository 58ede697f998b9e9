#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <optional>

#include "mock/arriving_body.h"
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

// Answers a request that is not read on, then ends the connection.
asio::awaitable<void> write_refusal(Connection& connection, const MockHttpAnswer& answer) {
  std::string head = response_head(answer, false);
  std::array<asio::const_buffer, 2> buffers{
      asio::buffer(head), answer.send_body ? asio::buffer(answer.body) : asio::const_buffer()};
  co_await asio::async_write(connection.socket, buffers, use_nothrow);
  boost::system::error_code ignored;
  connection.socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> write_refusal(Connection& connection, std::uint16_t status) {
  MockHttpAnswer answer;
  answer.status = status;
  co_await write_refusal(connection, answer);
}

// RFC 9112: only a final, single "chunked" frames a request body read to its end; any other
// coding, or a length beside it, leaves the body's end in doubt (request smuggling).
bool framing_is_sound(const http::request_header<>& request) {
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
  if (error == http::error::body_limit) return 413;  // a body over the limit
  if (error == http::error::end_of_stream || error == http::error::partial_message) return {};
  if (error.category() == http::make_error_code(http::error::bad_method).category()) return 400;
  return {};
}

bool expects_continue(const http::request_header<>& request) {
  auto expect = request.find(http::field::expect);
  return expect != request.end() && boost::beast::iequals(expect->value(), "100-continue");
}

MockRequestHead head_of(const http::request_header<>& request) {
  MockRequestHead head;
  head.method = std::string(request.method_string());
  head.target = std::string(request.target());
  head.fields.reserve(8);
  for (const auto& field : request)
    head.fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
  return head;
}

// Whether the client's socket answered what was sent to it with a reset.
bool reset_by_peer(asio::ip::tcp::socket& socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  return ::getsockopt(socket.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
         info.tcpi_state == TCP_CLOSE;
}

// The end of the client's bytes leaves open whether it only shut down its sending side, and still
// reads the answer, or went away: only bytes sent to it tell, since a socket that is gone answers
// them with a reset. An interim answer, which an HTTP/1.1 client reads past, is such bytes; one
// goes every second while the request is still being handled.
asio::awaitable<void> probe_after_end(std::shared_ptr<Connection> connection,
                                      std::uint64_t exchange) {
  static const std::string kProcessing = "HTTP/1.1 102 Processing\r\n\r\n";
  asio::steady_timer timer(connection->socket.get_executor());
  auto still_handled = [&] {
    return connection->watching_hangup && connection->exchange == exchange &&
           !connection->control.closed();
  };
  for (;;) {
    timer.expires_after(std::chrono::seconds(1));
    co_await timer.async_wait(use_nothrow);
    if (!still_handled()) co_return;
    auto [error, written] =
        co_await asio::async_write(connection->socket, asio::buffer(kProcessing), use_nothrow);
    if (!still_handled()) co_return;
    if (!error) {
      // A reset comes back within the round trip.
      timer.expires_after(std::chrono::milliseconds(200));
      co_await timer.async_wait(use_nothrow);
      if (!still_handled()) co_return;
    }
    if (error || reset_by_peer(connection->socket)) {
      connection->close();
      co_return;
    }
  }
}

// Peeks, so that a request the client sent meanwhile stays unread for the next round. A reset or
// another error says that nobody reads any more; the end of the client's bytes is probed.
asio::awaitable<void> close_on_hangup(std::shared_ptr<Connection> connection) {
  const std::uint64_t exchange = connection->exchange;
  char byte = 0;
  auto [error, peeked] = co_await connection->socket.async_receive(
      asio::buffer(&byte, 1), asio::socket_base::message_peek, use_nothrow);
  if (error == asio::error::eof && connection->interim_allowed)
    co_await probe_after_end(connection, exchange);
  else if (error && error != asio::error::operation_aborted && error != asio::error::eof)
    connection->close();
}

// A request's body for the parser: read into an ArrivingBody, which holds it within the server's
// budget and never copies it as it grows.
struct ArrivingBodyType {
  using value_type = ArrivingBody;

  class reader {
   public:
    template <bool is_request, class Fields>
    reader(http::header<is_request, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& error) {
      error = {};
      if (length && !body_.reserve(static_cast<std::size_t>(*length)))
        error = http::error::buffer_overflow;
    }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, boost::system::error_code& error) {
      error = {};
      std::size_t taken = 0;
      for (const asio::const_buffer piece : boost::beast::buffers_range_ref(buffers)) {
        if (!body_.append(std::string_view(static_cast<const char*>(piece.data()), piece.size()))) {
          error = http::error::buffer_overflow;  // the server's budget is spent
          return taken;
        }
        taken += piece.size();
      }
      return taken;
    }

    void finish(boost::system::error_code& error) { error = {}; }

   private:
    value_type& body_;
  };
};

// Beast keeps a field's name and value lengths in 16 bits and throws, out of the read itself,
// for a longer one: such a field must end the head's read as over the limit instead.
class RequestParser : public http::request_parser<ArrivingBodyType> {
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
    const MockRequestHead request_head = head_of(parser.get());
    // Refused on what it announces, before a byte of it is read; a chunked body is refused
    // once it grows past the bound.
    const BodyBound bound = request_body_bound(*connection->state, request_head);
    if (parser.content_length().value_or(0) > bound.bytes) {
      co_await write_refusal(*connection, bound.refusal);
      co_return;
    }
    parser.body_limit(bound.bytes);
    ArrivingBody& body = parser.get().body();
    body = ArrivingBody(connection->state->bodyBudget->reserve());
    if (!body.reserve(parser.content_length().value_or(0))) {
      co_await write_refusal(*connection, 503);
      co_return;
    }
    if (expects_continue(parser.get()) && !parser.is_done()) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      auto [error, written] =
          co_await asio::async_write(socket, asio::buffer(kContinue), use_nothrow);
      if (error) co_return;
    }
    // Every chunk already read is parsed at once, so that a body in tiny chunks costs a read of
    // the socket per buffer, not a turn of this loop per chunk.
    parser.eager(true);
    while (!parser.is_done()) {
      connection->expire_after(timeouts.body);
      auto [body_error, body_bytes] =
          co_await http::async_read_some(socket, buffer, parser, use_nothrow);
      if (body_error == http::error::body_limit) {
        co_await write_refusal(*connection, bound.refusal);
        co_return;
      }
      if (body_error == http::error::buffer_overflow) {
        co_await write_refusal(*connection, 503);
        co_return;
      }
      if (body_error) {
        // A body that cannot be read is never handled as an empty one.
        if (auto status = refusal_status(body_error)) co_await write_refusal(*connection, *status);
        co_return;
      }
    }
    connection->lift_deadline();
    ++connection->exchange;
    connection->interim_allowed = parser.get().version() >= 11;
    const bool keep_alive = parser.get().keep_alive();
    BodyBudget::Reservation body_share;  // until the request is answered
    MockHttpAnswer answer =
        co_await handle_mock_request(request_head, body.take(body_share), connection->state,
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
