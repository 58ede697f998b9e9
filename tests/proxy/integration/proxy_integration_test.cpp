// The proxy end to end: commands through the real back end, traffic from libcurl and raw
// clients, local upstream servers (plain, TLS trusted through SSL_CERT_FILE, and untrusted).

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <future>

#include "proxy_client.h"
#include "support/headless_backend.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "support/test_pki.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "upstream_server.h"

namespace quorvelin::testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Shared by every test of the program: the data folder. The upstream servers' certificates come
// from the test authority, which SSL_CERT_FILE names.
struct Environment {
  TempFolder data;

  Environment() {
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    unsetenv("SSL_CERT_DIR");
  }
  std::string proxy_ca_file() const {
    return (data.path() / "invalid.tolvaro.quorvelin" / "proxy" / "ca.pem").string();
  }
};

Environment& environment() {
  static Environment shared;
  return shared;
}

class ProxyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { environment(); }

  void TearDown() override { backend.invoke("stop_proxy_server"); }

  std::uint16_t start(std::uint16_t port = 0) {
    auto answer = backend.invoke("start_proxy_server",
                                 Json{{"config", {{"port", port}, {"enableHttps", false}}}});
    EXPECT_TRUE(answer.ok) << answer.error();
    return answer.ok ? answer.value()["port"].get<std::uint16_t>() : 0;
  }

  // The finished session event for a URL, then its detail.
  Json finished(const std::string& url) {
    auto event = backend.wait_event("proxy://session", 10s,
                                    [&](const Event& e) { return e.value()["url"] == url; });
    EXPECT_TRUE(event) << "no session for " << url;
    if (!event) return Json();
    auto detail = backend.invoke("get_session_detail", Json{{"sessionId", event->value()["id"]}});
    EXPECT_TRUE(detail.ok) << detail.error();
    return detail.ok ? detail.value() : Json();
  }

  FetchOptions through(std::uint16_t port) {
    FetchOptions options;
    options.proxy_port = port;
    options.ca_file = environment().proxy_ca_file();
    return options;
  }

  HeadlessBackend backend;
};

// A TLS server context presenting a certificate for 127.0.0.1.
std::shared_ptr<asio::ssl::context> server_tls(Pki::Leaf leaf) {
  return std::make_shared<asio::ssl::context>(
      pki().server_context(Pki::ClientCheck::None, Pki::Alpn::None, leaf).release());
}

TEST_F(ProxyTest, CommandsWithoutAProxy) {
  auto state = backend.invoke("get_proxy_state");
  ASSERT_TRUE(state.ok) << state.error();
  EXPECT_EQ(state.json, R"({"isRunning":false,"port":8888,"sessionCount":0,"caInstalled":false})");
  EXPECT_EQ(backend.invoke("stop_proxy_server").error(), "Proxy is not running");
  EXPECT_EQ(backend.invoke("get_session_detail", Json{{"sessionId", "x"}}).error(),
            "Proxy is not running");
  auto cleared = backend.invoke("clear_proxy_sessions");
  EXPECT_TRUE(cleared.ok);
  EXPECT_EQ(cleared.json, "null");
  auto path = backend.invoke("get_ca_cert_path");
  ASSERT_TRUE(path.ok);
  EXPECT_EQ(path.value(), environment().proxy_ca_file());
}

TEST_F(ProxyTest, StartStopAndStartAgain) {
  std::uint16_t port = start();
  ASSERT_NE(port, 0);
  EXPECT_TRUE(std::filesystem::exists(environment().proxy_ca_file()));
  auto again =
      backend.invoke("start_proxy_server", Json{{"config", {{"port", 0}, {"enableHttps", true}}}});
  EXPECT_EQ(again.error(), "Proxy is already running");
  auto state = backend.invoke("get_proxy_state").value();
  EXPECT_EQ(state["isRunning"], true);
  EXPECT_EQ(state["port"], port);

  UpstreamServer upstream;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + "/hello";
  EXPECT_EQ(fetch(url, through(port)).body, "hello");
  ASSERT_FALSE(finished(url).is_null());
  EXPECT_EQ(backend.invoke("get_proxy_state").value()["sessionCount"], 1);

  EXPECT_TRUE(backend.invoke("stop_proxy_server").ok);
  EXPECT_EQ(backend.invoke("get_proxy_state").value()["isRunning"], false);
  EXPECT_EQ(start(port), port);  // the same port is free again at once
  auto restarted = backend.invoke("get_proxy_state").value();
  EXPECT_EQ(restarted["sessionCount"], 0);
  EXPECT_EQ(fetch(url, through(port)).body, "hello");
  EXPECT_EQ(finished(url)["sequence"], 1);
}

TEST_F(ProxyTest, ConcurrentStartsRunOneProxy) {
  auto first = std::async(std::launch::async, [&] {
    return backend.invoke("start_proxy_server",
                          Json{{"config", {{"port", 0}, {"enableHttps", true}}}});
  });
  auto second =
      backend.invoke("start_proxy_server", Json{{"config", {{"port", 0}, {"enableHttps", true}}}});
  auto other = first.get();
  EXPECT_NE(other.ok, second.ok);
  EXPECT_EQ((other.ok ? second : other).error(), "Proxy is already running");
}

TEST_F(ProxyTest, PortInUseFailsTheStart) {
  asio::io_context io;
  tcp::acceptor taken(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  auto answer = backend.invoke(
      "start_proxy_server",
      Json{{"config", {{"port", taken.local_endpoint().port()}, {"enableHttps", true}}}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.error().starts_with("Failed to build proxy: ")) << answer.error();
  EXPECT_EQ(backend.invoke("get_proxy_state").value()["isRunning"], false);
}

TEST_F(ProxyTest, PlainExchangeIsCapturedWithEventsAndDetail) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + "/hello";
  Fetched got = fetch(url, through(port));
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "hello");

  auto start_event = backend.wait_event("proxy://session-start", 5s);
  ASSERT_TRUE(start_event);
  EXPECT_EQ(start_event->payload.find("\"status\":null"), start_event->payload.find("\"status\""));
  Json detail = finished(url);
  EXPECT_EQ(detail["id"], start_event->value()["id"]);
  EXPECT_EQ(detail["sequence"], 1);
  EXPECT_EQ(detail["method"], "GET");
  EXPECT_EQ(detail["host"], "127.0.0.1");
  EXPECT_EQ(detail["path"], "/hello");
  EXPECT_EQ(detail["protocol"], "HTTP");
  EXPECT_EQ(detail["status"], 200);
  EXPECT_EQ(detail["statusText"], "OK");
  EXPECT_EQ(detail["contentType"], "text/plain");
  EXPECT_EQ(detail["responseSize"], 5);
  EXPECT_EQ(detail["responseBody"], "hello");
  EXPECT_EQ(detail["responseHeaders"]["set-cookie"], "a=1\nb=2");
  EXPECT_EQ(detail["requestHeaders"]["host"], "127.0.0.1:" + std::to_string(upstream.port()));
  EXPECT_TRUE(detail["requestBody"].is_null());
  EXPECT_TRUE(detail["tlsVersion"].is_null());
  EXPECT_EQ(detail["isResponseJson"], false);
  std::string timestamp = detail["timestamp"];
  EXPECT_TRUE(timestamp.ends_with("+00:00")) << timestamp;

  EXPECT_EQ(backend.invoke("get_session_detail", Json{{"sessionId", "nope"}}).error(),
            "Session not found");
  EXPECT_TRUE(backend.invoke("clear_proxy_sessions").ok);
  EXPECT_EQ(backend.invoke("get_proxy_state").value()["sessionCount"], 0);
  fetch(url, through(port));
  auto next = backend.wait_event("proxy://session", 5s);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->value()["sequence"], 1);
}

TEST_F(ProxyTest, CodingsAndValidatorsNeverReachTheServer) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + "/echo";
  FetchOptions options = through(port);
  options.method = "POST";
  options.body = "payload";
  options.headers = {"Accept-Encoding: gzip", "If-None-Match: \"v1\""};
  Fetched got = fetch(url, options);
  EXPECT_EQ(got.body, "payload");
  EXPECT_NE(got.headers.find("X-Seen-Accept-Encoding: none"), std::string::npos) << got.headers;
  EXPECT_NE(got.headers.find("X-Seen-If-None-Match: none"), std::string::npos);
  EXPECT_NE(got.headers.find("X-Seen-Target: /echo"), std::string::npos);
  Json detail = finished(url);
  EXPECT_EQ(detail["requestHeaders"]["accept-encoding"], "gzip");
  EXPECT_EQ(detail["requestHeaders"]["if-none-match"], "\"v1\"");
  EXPECT_EQ(detail["requestBody"], "payload");
  EXPECT_EQ(detail["requestSize"], 7);
}

TEST_F(ProxyTest, ChunkedHeadAndImageResponses) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string base = "http://127.0.0.1:" + std::to_string(upstream.port());

  EXPECT_EQ(fetch(base + "/chunked", through(port)).body, "hello world");
  Json chunked = finished(base + "/chunked");
  EXPECT_EQ(chunked["responseSize"], 11);
  EXPECT_EQ(chunked["responseBody"], "hello world");

  FetchOptions head = through(port);
  head.method = "HEAD";
  Fetched got = fetch(base + "/hello", head);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.status, 200);
  EXPECT_NE(got.headers.find("Content-Length: 5"), std::string::npos) << got.headers;
  EXPECT_EQ(finished(base + "/hello")["responseSize"], 0);

  fetch(base + "/image", through(port));
  EXPECT_EQ(finished(base + "/image")["responseBody"], "data:image/png;base64,iVBO");

  EXPECT_EQ(fetch(base + "/status/299", through(port)).status, 299);
  EXPECT_EQ(finished(base + "/status/299")["statusText"], "");
}

TEST_F(ProxyTest, LargeBodiesWithContinueBothWays) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string base = "http://127.0.0.1:" + std::to_string(upstream.port());
  FetchOptions post = through(port);
  post.method = "POST";
  post.body = std::string(9 * 1024 * 1024, 'y');
  post.headers = {"Expect: 100-continue", "Content-Type: application/octet-stream"};
  Fetched echoed = fetch(base + "/echo", post);
  ASSERT_EQ(echoed.error, "");
  EXPECT_EQ(echoed.body.size(), post.body->size());
  EXPECT_NE(echoed.headers.find("X-Seen-Expect: none"), std::string::npos);
  EXPECT_EQ(finished(base + "/echo")["requestSize"], 9 * 1024 * 1024);

  Fetched big = fetch(base + "/big", through(port));
  EXPECT_EQ(big.body.size(), 9u * 1024 * 1024);
  Json detail = finished(base + "/big");
  EXPECT_EQ(detail["responseSize"], 9 * 1024 * 1024);
  EXPECT_TRUE(detail["responseBody"].is_null());
}

// Bodies of several MiB in both directions, with a length and in chunks, text and binary: the
// client gets every byte, and the stored session holds what the client got (an image as its
// data URL, a request body as its UTF-8 repair).
TEST_F(ProxyTest, LargeBodiesArriveWholeAndAreStoredAsSent) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string base = "http://127.0.0.1:" + std::to_string(upstream.port());
  for (bool text : {true, false})
    for (bool chunked : {false, true}) {
      SCOPED_TRACE(std::string(text ? "text" : "binary") + (chunked ? ", chunked" : ""));
      const std::string& body = large_body(text);
      std::string path = std::string("/large/") + (text ? "text" : "binary");
      if (chunked) path += "/chunked";
      Fetched got = fetch(base + path, through(port));
      ASSERT_EQ(got.error, "");
      EXPECT_TRUE(got.body == body) << "the body differs from the upstream's";
      Json detail = finished(base + path);
      EXPECT_EQ(detail["responseSize"], body.size());
      std::string stored = detail["responseBody"].get<std::string>();
      EXPECT_TRUE(stored == (text ? body : "data:image/png;base64," + text::base64_encode(body)))
          << "the stored body differs";

      FetchOptions post = through(port);
      post.method = "POST";
      post.body = body;
      if (chunked) post.headers = {"Transfer-Encoding: chunked"};
      std::string echo = base + "/echo/" + (text ? "text" : "binary") + (chunked ? "/chunked" : "");
      Fetched echoed = fetch(echo, post);
      ASSERT_EQ(echoed.error, "");
      EXPECT_TRUE(echoed.body == body) << "the echoed body differs from the one sent";
      Json sent = finished(echo);
      EXPECT_EQ(sent["requestSize"], body.size());
      EXPECT_TRUE(sent["requestBody"].get<std::string>() == text::to_valid_utf8(body))
          << "the stored request body differs";
    }
}

// A body that ends before its length, or whose length no memory could hold.
TEST_F(ProxyTest, ResponseBodyThatCannotBeReadAnswers502AndIsAborted) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  for (std::string path : {"/truncated", "/beyond-memory"}) {
    SCOPED_TRACE(path);
    std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + path;
    Fetched got = fetch(url, through(port));
    EXPECT_EQ(got.status, 502);
    EXPECT_EQ(got.body.rfind("Bad Gateway: ", 0), 0u) << got.body;
    Json detail = finished(url);
    EXPECT_EQ(detail["statusText"], "Aborted");
    EXPECT_EQ(detail["responseSize"], 0);
  }
}

TEST_F(ProxyTest, UnreachableUpstreamAnswers502AndIsAborted) {
  std::uint16_t port = start();
  std::uint16_t closed_port = unused_port();
  std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/x";
  EXPECT_EQ(fetch(url, through(port)).status, 502);
  auto event = backend.wait_event("proxy://session", 5s);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->value()["statusText"], "Aborted");
  EXPECT_TRUE(event->value()["status"].is_null());
  EXPECT_EQ(event->value()["responseSize"], 0);

  std::string self = "http://127.0.0.1:" + std::to_string(port) + "/loop";
  EXPECT_EQ(fetch(self, through(port)).status, 502);
  EXPECT_EQ(finished(self)["statusText"], "Aborted");
}

TEST_F(ProxyTest, HttpsIsInterceptedWithALeafOfTheAuthority) {
  std::uint16_t port = start();
  UpstreamServer upstream(server_tls(Pki::Leaf::Loopback));
  std::string authority = "127.0.0.1:" + std::to_string(upstream.port());
  Fetched got = fetch("https://" + authority + "/hello", through(port));
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.body, "hello");

  auto connect = backend.wait_event(
      "proxy://session", 5s, [](const Event& e) { return e.value()["method"] == "CONNECT"; });
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->value()["url"], authority);
  EXPECT_EQ(connect->value()["statusText"], "Connection Established");
  Json detail = finished("https://" + authority + "/hello");
  EXPECT_EQ(detail["protocol"], "HTTPS");
  EXPECT_EQ(detail["host"], "127.0.0.1");
  EXPECT_EQ(detail["path"], "/hello");
  EXPECT_EQ(detail["responseBody"], "hello");

  // The certificate the client saw: for the CONNECT host, issued by the proxy's authority.
  asio::io_context io;
  auto tunnel = open_tunnel(io, port, authority);
  ASSERT_TRUE(tunnel);
  asio::ssl::context client_tls(asio::ssl::context::tls_client);
  client_tls.load_verify_file(environment().proxy_ca_file());
  client_tls.set_verify_mode(asio::ssl::verify_peer);
  asio::ssl::stream<tcp::socket&> tls(*tunnel, client_tls);
  boost::system::error_code error;
  tls.handshake(asio::ssl::stream_base::client, error);
  ASSERT_FALSE(error) << error.message();
  X509* leaf = SSL_get0_peer_certificate(tls.native_handle());
  ASSERT_TRUE(leaf);
  X509_NAME* issuer = X509_get_issuer_name(leaf);
  char common_name[128] = {};
  X509_NAME_get_text_by_NID(issuer, NID_commonName, common_name, sizeof common_name);
  EXPECT_STREQ(common_name, "Quorvelin Proxy CA");
  EXPECT_EQ(X509_check_ip_asc(leaf, "127.0.0.1", 0), 1);
  BIO* bio = BIO_new_file(environment().proxy_ca_file().c_str(), "r");
  X509* ca = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const ASN1_OCTET_STRING* aki = X509_get0_authority_key_id(leaf);
  ASSERT_TRUE(aki);
  EXPECT_EQ(ASN1_OCTET_STRING_cmp(aki, X509_get0_subject_key_id(ca)), 0);
  X509_free(ca);
}

// A new tunnel to a server met before resumes that server's TLS session rather than repeating
// the full handshake. Sessions are kept per server: a second server that would accept the first
// one's sessions (they share their ticket keys) is never offered them.
TEST_F(ProxyTest, UpstreamTlsSessionsResumePerServer) {
  std::uint16_t port = start();
  auto tls = server_tls(Pki::Leaf::Loopback);
  UpstreamServer first(tls);
  UpstreamServer second(tls);
  auto url = [](const UpstreamServer& server) {
    return "https://127.0.0.1:" + std::to_string(server.port()) + "/hello";
  };
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fetch(url(first), through(port)).body, "hello");
  EXPECT_EQ(first.connections_accepted(), 2);
  EXPECT_EQ(first.resumed_handshakes(), 1);
  EXPECT_EQ(fetch(url(second), through(port)).body, "hello");
  EXPECT_EQ(second.resumed_handshakes(), 0);
  EXPECT_EQ(fetch(url(second), through(port)).body, "hello");
  EXPECT_EQ(second.resumed_handshakes(), 1);
}

TEST_F(ProxyTest, UntrustedUpstreamCertificateAnswers502) {
  std::uint16_t port = start();
  UpstreamServer upstream(server_tls(Pki::Leaf::Untrusted));
  std::string url = "https://127.0.0.1:" + std::to_string(upstream.port()) + "/hello";
  EXPECT_EQ(fetch(url, through(port)).status, 502);
  Json detail = finished(url);
  EXPECT_EQ(detail["statusText"], "Aborted");
  EXPECT_TRUE(detail["status"].is_null());
}

// A WebSocket that opens, talks and closes in order is stored as the switch it was, once closed.
TEST_F(ProxyTest, WebSocketUpgradesAreRelayed) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string authority = "127.0.0.1:" + std::to_string(upstream.port());
  asio::io_context io;

  // As an absolute-form request to the proxy.
  {
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    beast::websocket::stream<tcp::socket&> ws(socket);
    ws.handshake(authority, "http://" + authority + "/ws");
    ws.write(asio::buffer(std::string("ping")));
    beast::flat_buffer message;
    ws.read(message);
    EXPECT_EQ(beast::buffers_to_string(message.data()), "ping");
    ws.close(beast::websocket::close_code::normal);
  }
  Json session = finished("http://" + authority + "/ws");
  EXPECT_EQ(session["status"], 101);
  EXPECT_EQ(session["statusText"], "Switching Protocols");

  // One whose client is reset midway is aborted.
  {
    UpstreamServer other;
    std::string other_authority = "127.0.0.1:" + std::to_string(other.port());
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    beast::websocket::stream<tcp::socket&> ws(socket);
    ws.handshake(other_authority, "http://" + other_authority + "/ws");
    socket.set_option(asio::socket_base::linger(true, 0));
    socket.close();
    EXPECT_EQ(finished("http://" + other_authority + "/ws")["statusText"], "Aborted");
  }

  // Inside a CONNECT tunnel, plain and over TLS.
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "wss" : "ws");
    UpstreamServer tls_upstream(server_tls(Pki::Leaf::Loopback));
    std::string target = secure ? "127.0.0.1:" + std::to_string(tls_upstream.port()) : authority;
    auto tunnel = open_tunnel(io, port, target);
    ASSERT_TRUE(tunnel);
    asio::ssl::context client_tls(asio::ssl::context::tls_client);
    client_tls.load_verify_file(environment().proxy_ca_file());
    client_tls.set_verify_mode(asio::ssl::verify_peer);
    asio::ssl::stream<tcp::socket&> tls(*tunnel, client_tls);
    auto exchange = [&](auto& next_layer) {
      beast::websocket::stream<decltype(next_layer)> ws(next_layer);
      ws.handshake(target, "/ws");
      ws.write(asio::buffer(std::string("hi there")));
      beast::flat_buffer message;
      ws.read(message);
      EXPECT_EQ(beast::buffers_to_string(message.data()), "hi there");
      ws.close(beast::websocket::close_code::normal);
    };
    if (secure) {
      tls.handshake(asio::ssl::stream_base::client);
      exchange(tls);
    } else {
      exchange(*tunnel);
    }
    Json switched = finished((secure ? "https://" : "http://") + target + "/ws");
    EXPECT_EQ(switched["status"], 101);
    EXPECT_EQ(switched["statusText"], "Switching Protocols");
  }
}

TEST_F(ProxyTest, OtherTunnelBytesAreRelayedUnchanged) {
  std::uint16_t port = start();
  UpstreamServer echo(nullptr, true);
  std::string authority = "127.0.0.1:" + std::to_string(echo.port());
  asio::io_context io;
  auto tunnel = open_tunnel(io, port, authority);
  ASSERT_TRUE(tunnel);
  std::string message = "\x01\x02 not http\r\n";
  asio::write(*tunnel, asio::buffer(message));
  std::string back(message.size(), '\0');
  asio::read(*tunnel, asio::buffer(back));
  EXPECT_EQ(back, message);
  tunnel->close();
  auto connect = backend.wait_event("proxy://session", 5s);
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->value()["method"], "CONNECT");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(backend.invoke("get_proxy_state").value()["sessionCount"], 1);
}

TEST_F(ProxyTest, ClosingTheApplicationEndsAConnectionStillRelaying) {
  UpstreamServer echo(nullptr, true);
  auto closing = std::make_unique<HeadlessBackend>();
  auto answer = closing->invoke("start_proxy_server",
                                Json{{"config", {{"port", 0}, {"enableHttps", false}}}});
  ASSERT_TRUE(answer.ok) << answer.error();
  asio::io_context io;
  auto tunnel = open_tunnel(io, answer.value()["port"].get<std::uint16_t>(),
                            "127.0.0.1:" + std::to_string(echo.port()));
  ASSERT_TRUE(tunnel);
  std::string message = "\x01 relayed";
  asio::write(*tunnel, asio::buffer(message));
  std::string back(message.size(), '\0');
  asio::read(*tunnel, asio::buffer(back));
  ASSERT_EQ(back, message);

  // The relay never ends by itself: the application's end must close it and join its thread.
  closing.reset();
  timeval limit{5, 0};
  setsockopt(tunnel->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  char byte;
  boost::system::error_code error;
  tunnel->read_some(asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset)
      << error.message();
}

TEST_F(ProxyTest, StopLetsTheRequestInFlightFinish) {
  std::uint16_t port = start();
  UpstreamServer upstream;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream.port()) + "/slow";
  auto slow = std::async(std::launch::async, [&] { return fetch(url, through(port)); });
  ASSERT_TRUE(backend.wait_event("proxy://session-start", 5s));
  EXPECT_TRUE(backend.invoke("stop_proxy_server").ok);

  // No new connection is taken after the stop.
  std::this_thread::sleep_for(50ms);
  asio::io_context io;
  tcp::socket late(io);
  boost::system::error_code error;
  late.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
  EXPECT_TRUE(error) << "connected after stop";

  Fetched got = slow.get();
  EXPECT_EQ(got.body, "slow done");
  auto event = backend.wait_event("proxy://session", 5s);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->value()["status"], 200);
  EXPECT_EQ(start(port), port);
}

}  // namespace
}  // namespace quorvelin::testing
