#include "upstream_server.h"

#include <unistd.h>

#include <array>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quorvelin::testing {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string seen(const http::request<http::string_body>& request, http::field field) {
  auto value = request[field];
  return value.empty() ? "none" : std::string(value);
}

// Sends `body` in chunks whose sizes run through small, block-sized and odd ones.
template <class Stream>
void write_chunked(Stream& stream, std::string_view content_type, std::string_view body,
                   beast::error_code& error) {
  std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: " +
                     std::string(content_type) + "\r\n\r\n";
  asio::write(stream, asio::buffer(head), error);
  constexpr std::size_t kSizes[] = {1, 7, 16 * 1024, 64 * 1024 + 3, 300'001, 1024 * 1024};
  for (std::size_t at = 0, i = 0; at < body.size() && !error; ++i) {
    std::size_t n = std::min(kSizes[i % std::size(kSizes)], body.size() - at);
    char size_line[32];
    int length = std::snprintf(size_line, sizeof size_line, "%zx\r\n", n);
    std::array<asio::const_buffer, 3> chunk{
        asio::buffer(size_line, length), asio::buffer(body.substr(at, n)), asio::buffer("\r\n", 2)};
    asio::write(stream, chunk, error);
    at += n;
  }
  if (!error) asio::write(stream, asio::buffer("0\r\n\r\n", 5), error);
}

template <class Stream>
void serve_http(Stream& stream) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    beast::error_code error;
    http::read(stream, buffer, parser, error);
    if (error) return;
    auto request = parser.release();
    std::string target(request.target());
    if (target == "/ws" && beast::websocket::is_upgrade(request)) {
      beast::websocket::stream<Stream&> ws(stream);
      ws.accept(request, error);
      while (!error) {
        beast::flat_buffer message;
        ws.read(message, error);
        if (error) break;
        ws.text(ws.got_text());
        ws.write(message.data(), error);
      }
      return;
    }
    if (target.starts_with("/large/")) {
      bool text = target.starts_with("/large/text");
      std::string_view type = text ? "application/json; charset=utf-8" : "image/png";
      if (target.ends_with("/chunked")) {
        write_chunked(stream, type, large_body(text), error);
        if (error) return;
        continue;
      }
      http::response<http::span_body<const char>> response(http::status::ok, 11);
      response.set(http::field::content_type, type);
      response.body() = {large_body(text).data(), large_body(text).size()};
      response.prepare_payload();
      http::write(stream, response, error);
      if (error) return;
      continue;
    }
    if (target == "/truncated" || target == "/beyond-memory") {
      std::uint64_t length = target == "/truncated" ? 4 * 1024 * 1024 : std::uint64_t{1} << 63;
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                         std::to_string(length) + "\r\n\r\n";
      std::string part(1024 * 1024, 't');
      std::array<asio::const_buffer, 2> parts{asio::buffer(head), asio::buffer(part)};
      asio::write(stream, parts, error);
      return;
    }
    if (target == "/chunked") {
      static constexpr std::string_view kChunked =
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
          "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
      asio::write(stream, asio::buffer(kChunked), error);
      if (error) return;
      continue;
    }
    http::response<http::string_body> response(http::status::ok, 11);
    response.set(http::field::content_type, "text/plain");
    if (target == "/hello") {
      response.insert(http::field::set_cookie, "a=1");
      response.insert(http::field::set_cookie, "b=2");
      response.body() = "hello";
    } else if (target.starts_with("/echo")) {
      response.set("X-Seen-Accept-Encoding", seen(request, http::field::accept_encoding));
      response.set("X-Seen-If-None-Match", seen(request, http::field::if_none_match));
      response.set("X-Seen-Expect", seen(request, http::field::expect));
      response.set("X-Seen-Host", seen(request, http::field::host));
      response.set("X-Seen-Target", target);
      response.body() = request.body();
    } else if (target == "/big") {
      response.set(http::field::content_type, "application/octet-stream");
      response.body() = std::string(9 * 1024 * 1024, 'x');
    } else if (target == "/slow") {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      response.body() = "slow done";
    } else if (target == "/image") {
      response.set(http::field::content_type, "image/png");
      response.body() = "\x89PN";
    } else if (target.starts_with("/status/")) {
      response.result(static_cast<unsigned>(std::stoi(target.substr(8))));
      response.body() = "status";
    } else {
      response.result(http::status::not_found);
      response.body() = "no route";
    }
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    if (request.method() == http::verb::head) {
      http::response_serializer<http::string_body> serializer(response);
      http::write_header(stream, serializer, error);
    } else {
      http::write(stream, response, error);
    }
    if (error || !request.keep_alive()) return;
  }
}

void serve_echo(tcp::socket& socket) {
  char data[4096];
  beast::error_code error;
  for (;;) {
    std::size_t n = socket.read_some(asio::buffer(data), error);
    if (n > 0) asio::write(socket, asio::buffer(data, n), error);
    if (error) return;
  }
}

}  // namespace

const std::string& large_body(bool text) {
  static const std::string text_body = [] {
    // Records of growing length, so that the multi-byte characters fall at every offset.
    std::string out = "[";
    for (int i = 0; out.size() < 5 * 1024 * 1024; ++i)
      out += "{\"n\":" + std::to_string(i) + ",\"s\":\"" + std::string(i % 17, 'a') +
             "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"},";
    out.back() = ']';
    return out;
  }();
  static const std::string binary_body = [] {
    std::string out(5 * 1024 * 1024 + 13, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<char>((i * 131 + (i >> 12)) & 0xFF);
    return out;
  }();
  return text ? text_body : binary_body;
}

UpstreamServer::UpstreamServer(std::shared_ptr<asio::ssl::context> tls, bool raw_echo)
    : tls_(std::move(tls)), raw_echo_(raw_echo), server_([this](int fd) { serve(fd); }) {}

UpstreamServer::~UpstreamServer() {
  server_.stop();
}

void UpstreamServer::serve(int fd) {
  tcp::socket socket(io_, tcp::v4(), ::dup(fd));
  beast::error_code error;
  if (raw_echo_) {
    serve_echo(socket);
  } else if (!tls_) {
    serve_http(socket);
  } else {
    asio::ssl::stream<tcp::socket&> stream(socket, *tls_);
    stream.handshake(asio::ssl::stream_base::server, error);
    if (!error && SSL_session_reused(stream.native_handle())) ++resumed_;
    if (!error) serve_http(stream);
  }
  socket.shutdown(tcp::socket::shutdown_both, error);
}

}  // namespace quorvelin::testing
