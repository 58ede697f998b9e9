// The proxy engine against clients that misbehave, spoken to over raw sockets: connections that
// stall (the engine's times made short), and request heads whose body framing is ambiguous.

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "json/json.h"
#include "proxy/server.h"
#include "proxy_client.h"
#include "support/eventually.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "upstream_server.h"

namespace quorvelin::testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kShort = 300ms;
constexpr std::uint64_t kBodyLimit = 1000;
constexpr std::size_t kKeptBody = 512;
// Room for one body at the limit at once, not two.
constexpr std::uint64_t kHeldBodies = 1500;

// A proxy of its own per test, with short times and a small body limit.
class EngineLimits : public ::testing::Test {
 protected:
  EngineLimits() {
    authority_ = *proxy::load_or_generate_ca(data_.path());
    proxy::ConnectionLimits limits;
    limits.header_timeout = kShort;
    limits.body_timeout = kShort;
    limits.keep_alive_timeout = kShort;
    limits.max_body_bytes = kBodyLimit;
    limits.kept_body_bytes = kKeptBody;
    limits.held_bodies_bytes = kHeldBodies;
    limits.stop_grace = kShort;
    auto events = std::make_shared<proxy::EventOutlet>(
        [this](std::string_view name, const std::string& payload) {
          std::lock_guard lock(mutex_);
          if (name == proxy::kSessionEvent) finished_.push_back(payload);
        });
    proxy::CaptureHandler hooks(events, store_, std::make_shared<proxy::SequenceCounter>());
    server_ = std::move(*proxy::ProxyServer::bind(io_, {0, authority_, hooks, 2, limits}));
    server_->start();
  }
  ~EngineLimits() override { server_->stop(); }

  std::uint16_t port() const { return server_->port(); }

  tcp::socket connect() {
    tcp::socket socket(client_io_);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port()));
    return socket;
  }

  std::vector<std::string> finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

  // The stored session of the first finished event for `url`, once there is one.
  std::optional<ProxySession> stored(const std::string& url) {
    for (int i = 0; i < 250; ++i) {
      for (const auto& event : finished()) {
        Json summary = Json::parse(event);
        if (summary["url"] != url) continue;
        auto found = store_->find(summary["id"].get<std::string>());
        if (found && *found) return **found;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  TempFolder data_;
  std::shared_ptr<proxy::ProxyCertificateAuthority> authority_;
  std::shared_ptr<proxy::SessionStore> store_ = std::make_shared<proxy::SessionStore>();
  asio::io_context io_;  // keeps the proxy's event loops until the end
  std::unique_ptr<proxy::ProxyServer> server_;
  asio::io_context client_io_;
  std::mutex mutex_;
  std::vector<std::string> finished_;
};

// Everything the proxy sends until it closes the connection; nullopt when it is still open after
// `patience`.
std::optional<std::string> read_until_closed(tcp::socket& socket,
                                             std::chrono::milliseconds patience = 5s) {
  std::string received;
  auto deadline = std::chrono::steady_clock::now() + patience;
  char chunk[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return std::nullopt;
    pollfd waiting{socket.native_handle(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    boost::system::error_code error;
    std::size_t n = socket.read_some(asio::buffer(chunk), error);
    received.append(chunk, n);
    if (error) return received;
  }
}

// Sends `request` on `socket`; everything the proxy sends back until it closes the connection.
std::optional<std::string> send_and_read(tcp::socket socket, const std::string& request) {
  asio::write(socket, asio::buffer(request));
  return read_until_closed(socket);
}

TEST_F(EngineLimits, StalledConnectionsAreClosed) {
  UpstreamServer upstream;
  std::string origin = "127.0.0.1:" + std::to_string(upstream.port());
  struct Case {
    std::string name;
    std::string sent;
    std::string answer_begins;  // what comes before the close
  } cases[] = {
      {"nothing sent", "", ""},
      {"one byte of a head", "G", ""},
      {"a head cut short", "GET http://" + origin + "/hello HTTP/1.1\r\nHost: a", ""},
      {"a body cut short",
       "POST http://" + origin + "/echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc", ""},
      {"kept alive after an answer", "GET http://" + origin + "/hello HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 200 OK"},
      {"a tunnel with nothing in it", "CONNECT " + origin + " HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 200 Connection Established"},
      {"a tunnel with half a TLS hello",
       "CONNECT " + origin + " HTTP/1.1\r\nHost: a\r\n\r\n\x16\x03\x01", "HTTP/1.1 200"},
      {"a tunnel with half a GET", "CONNECT " + origin + " HTTP/1.1\r\nHost: a\r\n\r\nGE",
       "HTTP/1.1 200"},
  };
  // All at once, so that the whole table takes one short wait.
  std::vector<tcp::socket> sockets;
  for (const auto& c : cases) {
    sockets.push_back(connect());
    if (!c.sent.empty()) asio::write(sockets.back(), asio::buffer(c.sent));
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto received = read_until_closed(sockets[i]);
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->starts_with(cases[i].answer_begins)) << *received;
  }
  // Of the requests whose heads were read, the body cut short is recorded as aborted, once its
  // handling has ended (the time limit closes the socket first).
  auto sessions = finished();
  for (int i = 0; i < 100 && sessions.size() < 5; ++i) {
    std::this_thread::sleep_for(20ms);
    sessions = finished();
  }
  EXPECT_EQ(sessions.size(), 5u);  // /hello, the aborted /echo and three CONNECTs
  int aborted = 0;
  for (const auto& s : sessions) aborted += s.find("\"Aborted\"") != std::string::npos;
  EXPECT_EQ(aborted, 1);
}

TEST_F(EngineLimits, StalledTlsInsideATunnelIsClosed) {
  UpstreamServer upstream;
  auto tunnel = open_tunnel(client_io_, port(), "127.0.0.1:" + std::to_string(upstream.port()));
  ASSERT_TRUE(tunnel);
  asio::ssl::context trust(asio::ssl::context::tls_client);
  X509_STORE_add_cert(SSL_CTX_get_cert_store(trust.native_handle()), authority_->certificate());
  trust.set_verify_mode(asio::ssl::verify_peer);
  asio::ssl::stream<tcp::socket&> tls(*tunnel, trust);
  tls.handshake(asio::ssl::stream_base::client);
  // Inside the tunnel a request head begins and never ends.
  asio::write(tls, asio::buffer(std::string_view("GET /hello HTTP/1.1\r\n")));
  auto started = std::chrono::steady_clock::now();
  boost::system::error_code error;
  char byte;
  tls.read_some(asio::buffer(&byte, 1), error);  // close_notify or the TCP close
  EXPECT_TRUE(error);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(EngineLimits, ManyIdleConnectionsDoNotKeepNewOnesOut) {
  UpstreamServer upstream;
  std::vector<tcp::socket> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(connect());
    asio::write(idle.back(), asio::buffer(std::string_view("G")));
  }
  for (auto& socket : idle) ASSERT_TRUE(read_until_closed(socket));
  FetchOptions options;
  options.proxy_port = port();
  EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(upstream.port()) + "/hello", options).body,
            "hello");
}

TEST_F(EngineLimits, AmbiguousBodyFramingIsRefusedAndNothingIsSmuggled) {
  UpstreamServer upstream;
  std::string origin = "127.0.0.1:" + std::to_string(upstream.port());
  std::string head = "POST http://" + origin + "/echo HTTP/1.1\r\nHost: " + origin + "\r\n";
  // A second request hidden where a body would be, if the framing were read one way.
  std::string smuggled = "GET http://" + origin + "/hello HTTP/1.1\r\nHost: a\r\n\r\n";
  struct Case {
    std::string name;
    std::string request;
    std::string status_line;
  } cases[] = {
      {"identity", head + "Transfer-Encoding: identity\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"xchunked", head + "Transfer-Encoding: xchunked\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"chunked, gzip", head + "Transfer-Encoding: chunked, gzip\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"identity after a length",
       head + "Content-Length: 0\r\nTransfer-Encoding: identity\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"a length after identity",
       head + "Transfer-Encoding: identity\r\nContent-Length: 0\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"chunked beside a length",
       head + "Content-Length: " + std::to_string(5 + smuggled.size()) +
           "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"two lengths", head + "Content-Length: 0\r\nContent-Length: 5\r\n\r\nhello" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"a list of two lengths", head + "Content-Length: 0, 5\r\n\r\nhello" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"a length that is no number", head + "Content-Length: 5x\r\n\r\nhello" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"gzip before chunked", head + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + smuggled,
       "HTTP/1.1 501 Not Implemented"},
      {"a length over the limit",
       head + "Content-Length: " + std::to_string(kBodyLimit + 1) + "\r\n\r\n" + smuggled,
       "HTTP/1.1 413 Payload Too Large"},
      {"chunks over the limit",
       head + "Transfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(0x800, 'x') +
           "\r\n0\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"a chunk size that is no number",
       head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"a chunk longer than its size",
       head + "Transfer-Encoding: chunked\r\n\r\n3\r\nhello\r\n0\r\n\r\n" + smuggled,
       "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto received = send_and_read(connect(), c.request);
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->starts_with(c.status_line + "\r\n")) << *received;
    EXPECT_NE(received->find("Connection: close\r\n"), std::string::npos) << *received;
    // One answer only: the hidden request was never served.
    EXPECT_EQ(received->find("HTTP/1.1", 1), std::string::npos) << *received;
  }
  EXPECT_EQ(upstream.connections_accepted(), 0);
  // Only a request whose head was accepted is recorded, as aborted: the chunks over the limit and
  // the malformed ones.
  EXPECT_TRUE(eventually([&] { return finished().size() >= 3; }));
  auto sessions = finished();
  ASSERT_EQ(sessions.size(), 3u);
  for (const auto& session : sessions)
    EXPECT_NE(session.find("\"Aborted\""), std::string::npos) << session;
}

// A header field longer than a message can hold (64 KiB) is answered as a head too large, on
// either side, rather than leaving the client without an answer.
TEST_F(EngineLimits, FieldsTooLongToHoldAreAnswered) {
  std::string long_host = std::string(100 * 1024, 'h') + ".example:443";
  std::string long_value(70 * 1024, 'v');
  LoopbackServer long_answer([&](int fd) {
    char chunk[4096];
    (void)::read(fd, chunk, sizeof chunk);
    std::string answer =
        "HTTP/1.1 200 OK\r\nX-Long: " + long_value + "\r\nContent-Length: 0\r\n\r\n";
    (void)::write(fd, answer.data(), answer.size());
  });
  struct Case {
    std::string name;
    std::string request;
    std::string status_line;
  } cases[] = {
      {"a CONNECT target of 100 KB",
       "CONNECT " + long_host + " HTTP/1.1\r\nHost: " + long_host + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a request field of 70 KB",
       "GET http://" + long_answer.authority() + "/ HTTP/1.1\r\nHost: a\r\nX-Long: " + long_value +
           "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a response field of 70 KB",
       "GET http://" + long_answer.authority() +
           "/ HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 502 Bad Gateway"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto received = send_and_read(connect(), c.request);
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->starts_with(c.status_line + "\r\n")) << received->substr(0, 200);
  }
}

TEST_F(EngineLimits, SoundFramingIsServed) {
  UpstreamServer upstream;
  std::string origin = "127.0.0.1:" + std::to_string(upstream.port());
  std::string head = "POST http://" + origin + "/echo HTTP/1.1\r\nHost: " + origin + "\r\n";
  struct Case {
    std::string name;
    std::string request;
  } cases[] = {
      {"one length", head + "Content-Length: 5\r\n\r\nhello"},
      {"the same length twice", head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello"},
      {"a list of one length", head + "Content-Length: 5, 5\r\n\r\nhello"},
      {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n"},
      {"Chunked in capitals", head + "Transfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
      {"a body at the limit", head + "Content-Length: " + std::to_string(kBodyLimit) +
                                  "\r\n\r\nhello" + std::string(kBodyLimit - 5, '.')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto received =
        send_and_read(connect(), c.request + "GET http://" + origin +
                                     "/hello HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->starts_with("HTTP/1.1 200 OK\r\n")) << *received;
    std::size_t second = received->find("HTTP/1.1 200 OK\r\n", 1);
    ASSERT_NE(second, std::string::npos) << "the next request on the connection was not served";
    EXPECT_NE(received->substr(0, second).find("\r\n\r\nhello"), std::string::npos) << *received;
    EXPECT_TRUE(received->ends_with("\r\n\r\nhello")) << *received;
  }
}

// One response from `socket`, read with what `buffer` holds from before.
std::optional<std::string> read_response(tcp::socket& socket, beast::flat_buffer& buffer) {
  http::response<http::string_body> response;
  boost::system::error_code error;
  http::read(socket, buffer, response, error);
  if (error) return std::nullopt;
  return std::to_string(response.result_int()) + " " + response.body();
}

// A kept-alive connection's time limits run only while it waits for a request: an exchange
// longer than them goes on, a request sent while one is with the server is served after it, and
// a connection in use past its idle limit stays open; once idle it is closed.
TEST_F(EngineLimits, TimeLimitsRunOnlyWhileWaitingForARequest) {
  UpstreamServer upstream;
  std::string origin = "127.0.0.1:" + std::to_string(upstream.port());
  auto get = [&](const std::string& path) {
    return "GET http://" + origin + path + " HTTP/1.1\r\nHost: " + origin + "\r\n\r\n";
  };
  tcp::socket socket = connect();
  beast::flat_buffer buffer;
  asio::write(socket, asio::buffer(get("/slow")));  // answers after more than the limits
  std::this_thread::sleep_for(kShort / 3);
  asio::write(socket, asio::buffer(get("/echo/sent-meanwhile")));
  EXPECT_EQ(read_response(socket, buffer), "200 slow done");
  EXPECT_EQ(read_response(socket, buffer), "200 ");

  auto started = std::chrono::steady_clock::now();
  for (int i = 0; std::chrono::steady_clock::now() - started < 2 * kShort; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) std::this_thread::sleep_for(kShort / 3);
    asio::write(socket, asio::buffer(get("/hello")));
    ASSERT_EQ(read_response(socket, buffer), "200 hello");
  }

  auto idle_from = std::chrono::steady_clock::now();
  auto rest = read_until_closed(socket);
  ASSERT_TRUE(rest) << "still open";
  EXPECT_EQ(*rest, "");
  EXPECT_GE(std::chrono::steady_clock::now() - idle_from, kShort - 50ms);
}

// A body larger than what the proxy holds reaches the client whole, as it comes; the session
// keeps its first part, the whole size, and says it was cut.
TEST_F(EngineLimits, LargerBodiesPassOnWholeAndTheirSessionsKeepTheFirstPart) {
  UpstreamServer upstream;
  std::string base = "http://127.0.0.1:" + std::to_string(upstream.port());
  FetchOptions options;
  options.proxy_port = port();
  for (bool text : {true, false})
    for (bool chunked : {false, true}) {
      SCOPED_TRACE(std::string(text ? "text" : "binary") + (chunked ? ", chunked" : ""));
      const std::string& body = large_body(text);
      std::string url = base + "/large/" + (text ? "text" : "binary") + (chunked ? "/chunked" : "");
      Fetched got = fetch(url, options);
      ASSERT_EQ(got.error, "");
      EXPECT_TRUE(got.body == body) << "the body differs from the upstream's";
      EXPECT_NE(got.headers.find(chunked ? "Transfer-Encoding: chunked" : "Content-Length: "),
                std::string::npos)
          << got.headers;
      auto session = stored(url);
      ASSERT_TRUE(session);
      EXPECT_EQ(session->status, 200);
      EXPECT_EQ(session->responseSize, body.size());
      EXPECT_TRUE(session->responseBodyCut);
      std::string first = body.substr(0, kKeptBody);
      EXPECT_EQ(session->responseBody, text
                                           ? text::to_valid_utf8(first)
                                           : "data:image/png;base64," + text::base64_encode(first));
    }

  // A request body beyond the kept part is forwarded whole; its session keeps the first part.
  FetchOptions post = options;
  post.method = "POST";
  post.body = std::string(kKeptBody, 'a') + std::string(kBodyLimit - kKeptBody, 'b');
  Fetched echoed = fetch(base + "/echo/large", post);
  ASSERT_EQ(echoed.error, "");
  EXPECT_EQ(echoed.body, *post.body);
  auto sent = stored(base + "/echo/large");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->requestSize, kBodyLimit);
  EXPECT_EQ(sent->requestBody, std::string(kKeptBody, 'a'));
  EXPECT_TRUE(sent->requestBodyCut);
  EXPECT_EQ(sent->responseSize, kBodyLimit);

  // Small bodies are held whole and say nothing of a cut.
  fetch(base + "/hello", options);
  auto small = stored(base + "/hello");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->responseBody, "hello");
  EXPECT_FALSE(small->responseBodyCut || small->requestBodyCut);

  // An HTTP/1.0 client takes no chunks: the body runs to the close.
  tcp::socket socket = connect();
  asio::write(socket, asio::buffer("GET " + base + "/large/text/chunked HTTP/1.0\r\n\r\n"));
  auto received = read_until_closed(socket);
  ASSERT_TRUE(received);
  std::size_t head_end = received->find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  EXPECT_EQ(received->substr(0, head_end).find("Transfer-Encoding"), std::string::npos);
  EXPECT_TRUE(received->substr(head_end + 4) == large_body(true));
}

// A server that ends before the length it announced, once the body goes on past the part kept:
// the client has every byte that came, then the close, and the session is stored as aborted.
TEST_F(EngineLimits, ServerEndingEarlyInAPassedOnBodyClosesTheClient) {
  UpstreamServer upstream;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + "/truncated";
  auto received = send_and_read(connect(), "GET " + url + " HTTP/1.1\r\nHost: a\r\n\r\n");
  ASSERT_TRUE(received) << "still open";
  std::size_t head_end = received->find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  std::string head = received->substr(0, head_end);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
  EXPECT_NE(head.find("Content-Length: 4194304"), std::string::npos) << head;
  EXPECT_TRUE(received->substr(head_end + 4) == std::string(1024 * 1024, 't'))
      << "received " << received->size() - head_end - 4 << " bytes of the body";
  auto session = stored(url);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->status);
  EXPECT_EQ(session->statusText, "Aborted");
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Reads from `fd` up to the end of a request's head; false when the connection ended before it.
bool read_request_head(int fd) {
  char chunk[4096];
  std::string seen;
  while (seen.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// A server that reads each request's head and never answers; it counts the requests it read and
// the connections the proxy let go.
struct SilentUpstream {
  std::atomic<int> requests_read = 0;
  std::atomic<int> ended_by_proxy = 0;
  LoopbackServer server{[this](int fd) {
    if (!read_request_head(fd)) return;
    ++requests_read;
    char chunk[4096];
    // Never answers; waits for the proxy to let go.
    while (::read(fd, chunk, sizeof chunk) > 0) {
    }
    ++ended_by_proxy;
  }};
};

class EngineExchanges : public EngineLimits {
 protected:
  std::vector<tcp::socket> send_requests(SilentUpstream& silent, int count) {
    std::vector<tcp::socket> clients;
    for (int i = 0; i < count; ++i) {
      clients.push_back(connect());
      asio::write(clients.back(), asio::buffer("GET http://" + silent.server.authority() + "/" +
                                               std::to_string(i) + " HTTP/1.1\r\nHost: a\r\n\r\n"));
    }
    return clients;
  }

  // One exchange its client leaves, so that what is made on first use (the event loops'
  // descriptors, the resolver's thread) is there before descriptors are counted; then the
  // counts start from nothing.
  void warm_up(SilentUpstream& silent) {
    auto first = send_requests(silent, 1);
    ASSERT_TRUE(eventually([&] { return silent.requests_read == 1; }));
    first.front().close();
    ASSERT_TRUE(eventually([&] { return silent.ended_by_proxy == 1; }));
    std::this_thread::sleep_for(50ms);
    silent.requests_read = 0;
    silent.ended_by_proxy = 0;
    std::lock_guard lock(mutex_);
    finished_.clear();
  }

  // `count` exchanges the silent server has the requests of.
  std::vector<tcp::socket> waiting_exchanges(SilentUpstream& silent, int count) {
    std::vector<tcp::socket> clients = send_requests(silent, count);
    EXPECT_TRUE(eventually([&] { return silent.requests_read == count; }));
    return clients;
  }

  // `count` exchanges waiting on `silent_`, sent once the proxy is warm and its open descriptors
  // are counted.
  std::vector<tcp::socket> waiting_exchanges_when_warm(int count) {
    warm_up(silent_);
    descriptors_when_warm_ = open_descriptors();
    return waiting_exchanges(silent_, count);
  }

  // Each of the `count` exchanges stored as aborted and its server connection let go, with no
  // descriptor left open.
  void expect_all_ended(int count) {
    EXPECT_TRUE(eventually([&] { return silent_.ended_by_proxy == count; }));
    EXPECT_TRUE(eventually([&] { return finished().size() >= static_cast<std::size_t>(count); }));
    auto sessions = finished();
    EXPECT_EQ(sessions.size(), static_cast<std::size_t>(count));
    for (const auto& s : sessions) EXPECT_NE(s.find("\"Aborted\""), std::string::npos) << s;
    EXPECT_TRUE(eventually([&] { return open_descriptors() <= descriptors_when_warm_; }));
  }

  SilentUpstream silent_;
  std::size_t descriptors_when_warm_ = 0;
};

// Clients that leave while the server has not answered (and never will): each request is stored
// as aborted at once and its server connection closed; none is left after the stop.
TEST_F(EngineExchanges, ClientsThatLeaveEndTheirExchanges) {
  constexpr int kClients = 50;
  std::vector<tcp::socket> clients = waiting_exchanges_when_warm(kClients);
  for (auto& client : clients) client.close();

  expect_all_ended(kClients);
  server_->stop();
  std::this_thread::sleep_for(50ms);
  EXPECT_LE(open_descriptors(), descriptors_when_warm_);
}

// A server that sends a body far larger than the part kept, as fast as it is taken, until the
// proxy lets go of its connection.
struct EndlessUpstream {
  std::atomic<int> ended_by_proxy = 0;
  LoopbackServer server{[this](int fd) {
    if (!read_request_head(fd)) return;
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
        std::to_string(std::uint64_t{1} << 40) + "\r\n\r\n";
    std::string block(64 * 1024, 'e');
    bool sent = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
    while (sent) sent = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0;
    ++ended_by_proxy;
  }};
};

// Clients that leave while such a body streams to them: each server connection is let go at
// once and each request stored as aborted, with no descriptor left open. The proxy lives on,
// though it was writing into sockets whose clients had gone.
TEST_F(EngineExchanges, ClientsThatLeaveMidBodyEndTheirServerConnections) {
  EndlessUpstream endless;
  warm_up(silent_);
  descriptors_when_warm_ = open_descriptors();
  constexpr int kClients = 8;
  std::string target = "http://" + endless.server.authority() + "/";
  for (int i = 0; i < kClients; ++i) {
    tcp::socket client = connect();
    asio::write(client, asio::buffer("GET " + target + " HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::vector<char> chunk(256 * 1024);
    for (std::size_t received = 0; received < (std::size_t{2} << 20);)
      received += client.read_some(asio::buffer(chunk));
    // Half of them reset the connection, the others close it with the answer unread.
    if (i % 2) client.set_option(asio::socket_base::linger(true, 0));
    client.close();
  }
  EXPECT_TRUE(eventually([&] { return endless.ended_by_proxy == kClients; }));
  EXPECT_TRUE(eventually([&] { return finished().size() >= std::size_t{kClients}; }));
  for (const auto& s : finished()) EXPECT_NE(s.find("\"Aborted\""), std::string::npos) << s;
  EXPECT_TRUE(eventually([&] { return open_descriptors() <= descriptors_when_warm_; }));
}

// A client that ends its sending side right after its request still reads: it gets the whole
// answer (after an interim 100 Continue when the server keeps it waiting), then the close, and
// the exchange is stored as completed. Its answer held whole, passed on with a length, or in
// chunks.
TEST_F(EngineExchanges, ClientsThatHalfCloseGetTheirWholeAnswer) {
  UpstreamServer upstream;
  std::string base = "http://127.0.0.1:" + std::to_string(upstream.port());
  struct Case {
    std::string path;
    std::string body;
    bool kept_waiting;
  } cases[] = {
      {"/hello", "hello", false},
      {"/slow", "slow done", true},
      {"/large/text", large_body(true), false},
      {"/large/text/chunked", large_body(true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    tcp::socket socket = connect();
    asio::write(socket, asio::buffer("GET " + base + c.path + " HTTP/1.1\r\nHost: a\r\n\r\n"));
    socket.shutdown(tcp::socket::shutdown_send);
    auto received = read_until_closed(socket);
    ASSERT_TRUE(received) << "still open";

    std::string_view rest = *received;
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    bool interim = rest.starts_with(kContinue);
    if (interim) rest.remove_prefix(kContinue.size());
    if (c.kept_waiting) {
      EXPECT_TRUE(interim);
    }
    http::response_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    boost::system::error_code error;
    while (!rest.empty() && !parser.is_done() && !error)
      rest.remove_prefix(parser.put(asio::buffer(rest.data(), rest.size()), error));
    ASSERT_TRUE(parser.is_done()) << "an incomplete answer: " << received->substr(0, 200);
    EXPECT_TRUE(rest.empty()) << "more after the answer";
    EXPECT_EQ(parser.get().result_int(), 200);
    EXPECT_TRUE(parser.get().body() == c.body) << "the body differs from the upstream's";

    auto session = stored(base + c.path);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->status, 200);
    EXPECT_EQ(session->statusText, "OK");
  }
}

// A stop lets the exchanges in flight go on for its grace only: then their server connections
// are closed, each waiting client is answered 502 (or its connection closed) and each request is
// stored as aborted, with no descriptor left open.
TEST_F(EngineExchanges, StopEndsEveryExchangeAfterItsGrace) {
  constexpr int kClients = 20;
  std::vector<tcp::socket> clients = waiting_exchanges_when_warm(kClients);

  auto stopped_at = std::chrono::steady_clock::now();
  server_->stop();
  for (auto& client : clients) {
    auto received = read_until_closed(client);
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->empty() || received->starts_with("HTTP/1.1 502 Bad Gateway\r\n"))
        << *received;
    client.close();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, kShort + 2s);
  expect_all_ended(kClients);
}

// Request bodies are held whole, within one budget for all exchanges at once: what does not fit
// is answered 503 (before its body is sent, when it announced its length), never reset, and the
// room comes back when the exchange holding it ends.
TEST_F(EngineExchanges, RequestBodiesBeyondTheirTotalBudgetAreAnswered503) {
  SilentUpstream silent;
  std::string head = "POST http://" + silent.server.authority() + "/upload HTTP/1.1\r\nHost: a\r\n";
  std::string body(kBodyLimit, 'b');
  tcp::socket holding = connect();
  asio::write(holding, asio::buffer(head + "Content-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body));
  ASSERT_TRUE(eventually([&] { return silent.requests_read == 1; }));

  struct Case {
    std::string name;
    std::string sent;
  } cases[] = {
      {"a length sent with its body",
       head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
      {"a length waiting for 100 Continue", head +
                                                "Content-Length: " + std::to_string(body.size()) +
                                                "\r\nExpect: 100-continue\r\n\r\n"},
      {"chunks", head + "Transfer-Encoding: chunked\r\n\r\n3e8\r\n" + body + "\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto received = send_and_read(connect(), c.sent);
    ASSERT_TRUE(received) << "still open";
    EXPECT_TRUE(received->starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << *received;
  }
  EXPECT_EQ(silent.requests_read, 1);

  // Once the exchange holding the room has ended, a body of the same size is forwarded.
  holding.close();
  ASSERT_TRUE(eventually([&] { return silent.ended_by_proxy == 1; }));
  tcp::socket later = connect();
  asio::write(later, asio::buffer(cases[0].sent));
  EXPECT_TRUE(eventually([&] { return silent.requests_read == 2; }));
}

}  // namespace
}  // namespace quorvelin::testing
