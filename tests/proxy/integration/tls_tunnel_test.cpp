// Intercepted TLS tunnels and their server connections: opened while the client shakes hands,
// resuming the server's TLS sessions only for the same host and port, tunnel after tunnel and
// side by side; the suites the leaf's handshake settles on; the leaf checked for the tunnel's
// host, and the client's own sessions resumed only in tunnels to their host.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "proxy/server.h"
#include "proxy_client.h"
#include "support/eventually.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "support/test_pki.h"
#include "upstream_server.h"

namespace quorvelin::testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

using ClientTls = asio::ssl::stream<tcp::socket>;

std::shared_ptr<asio::ssl::context> tls_presenting(Pki::Leaf leaf) {
  return std::make_shared<asio::ssl::context>(
      pki().server_context(Pki::ClientCheck::None, Pki::Alpn::None, leaf).release());
}

// A proxy of its own, its captures dropped, and clients that trust its authority.
class TlsTunnels : public ::testing::Test {
 protected:
  TlsTunnels() {
    auto authority = *proxy::load_or_generate_ca(data_.path());
    auto events = std::make_shared<proxy::EventOutlet>([](std::string_view, const std::string&) {});
    proxy::CaptureHandler hooks(events, std::make_shared<proxy::SessionStore>(),
                                std::make_shared<proxy::SequenceCounter>());
    server_ = std::move(*proxy::ProxyServer::bind(io_, {0, authority, hooks, 2, {}}));
    server_->start();
    client_tls_.load_verify_file(proxy::ca_paths(data_.path()).certificate.string());
    client_tls_.set_verify_mode(asio::ssl::verify_peer);
  }
  ~TlsTunnels() override { server_->stop(); }

  // A tunnel to `authority` in which the client has shaken hands with the proxy's leaf.
  std::unique_ptr<ClientTls> shake_hands(const std::string& authority) {
    auto tls = try_handshake(authority);
    EXPECT_TRUE(tls) << "no handshake in a tunnel to " << authority;
    return tls;
  }

  // As shake_hands, the leaf also checked for `expected_host` (a name, sent as the server name,
  // or an IP address) and `session` offered for resumption; null when the handshake failed.
  std::unique_ptr<ClientTls> try_handshake(const std::string& authority,
                                           const std::string& expected_host = "",
                                           SSL_SESSION* session = nullptr) {
    auto tunnel = open_tunnel(client_io_, server_->port(), authority);
    if (!tunnel) return nullptr;
    auto tls = std::make_unique<ClientTls>(std::move(*tunnel), client_tls_);
    SSL* ssl = tls->native_handle();
    if (!expected_host.empty() &&
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), expected_host.c_str()) != 1) {
      SSL_set_tlsext_host_name(ssl, expected_host.c_str());
      SSL_set1_host(ssl, expected_host.c_str());
    }
    if (session) SSL_set_session(ssl, session);
    boost::system::error_code error;
    tls->handshake(asio::ssl::stream_base::client, error);
    return error ? nullptr : std::move(tls);
  }

  // The status and body of GET `path` inside the tunnel.
  static std::pair<int, std::string> get(ClientTls& tls, const std::string& path) {
    http::request<http::empty_body> request(http::verb::get, path, 11);
    request.set(http::field::host, "127.0.0.1");
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    boost::system::error_code error;
    http::write(tls, request, error);
    if (!error) http::read(tls, buffer, response, error);
    if (error) return {0, error.message()};
    return {response.result_int(), response.body()};
  }

  FetchOptions through() const {
    FetchOptions options;
    options.proxy_port = server_->port();
    options.ca_file = proxy::ca_paths(data_.path()).certificate.string();
    return options;
  }

  TempFolder data_;
  asio::io_context io_;  // keeps the proxy's event loops until the end
  std::unique_ptr<proxy::ProxyServer> server_;
  asio::io_context client_io_;
  asio::ssl::context client_tls_{asio::ssl::context::tls_client};
};

TEST_F(TlsTunnels, ServerConnectionOpensWhileTheClientShakesHands) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  auto tls = shake_hands("127.0.0.1:" + std::to_string(upstream.port()));
  ASSERT_TRUE(tls);
  // No request yet, and the server connection is there.
  EXPECT_TRUE(eventually([&] { return upstream.connections_accepted() == 1; }));
  EXPECT_EQ(get(*tls, "/hello"), std::make_pair(200, std::string("hello")));
  EXPECT_EQ(get(*tls, "/hello"), std::make_pair(200, std::string("hello")));
  EXPECT_EQ(upstream.connections_accepted(), 1);
}

// Tunnel after tunnel, each ended by its client without a TLS close, resumes the session of the
// one before: the proxy leaves its server connections without a close_notify too.
TEST_F(TlsTunnels, EveryTunnelAfterTheFirstResumes) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  std::string authority = "127.0.0.1:" + std::to_string(upstream.port());
  for (int i = 0; i < 4; ++i) {
    auto tls = shake_hands(authority);
    ASSERT_TRUE(tls);
    EXPECT_EQ(get(*tls, "/hello").first, 200);
  }
  EXPECT_EQ(upstream.connections_accepted(), 4);
  EXPECT_EQ(upstream.resumed_handshakes(), 3);
}

// Tunnels opened side by side each find a session of their own once the server has issued
// enough; the same server under another name is never offered them.
TEST_F(TlsTunnels, TunnelsSideBySideEachResumeAndOnlyForTheirHost) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  std::string port = std::to_string(upstream.port());
  constexpr int kSideBySide = 6;
  auto round = [&](int connections_after) {
    // Every server handshake is made before any response (and so any ticket) is read.
    std::vector<std::unique_ptr<ClientTls>> tunnels;
    for (int i = 0; i < kSideBySide; ++i) tunnels.push_back(shake_hands("127.0.0.1:" + port));
    ASSERT_TRUE(eventually([&] { return upstream.connections_accepted() == connections_after; }));
    for (auto& tls : tunnels) {
      ASSERT_TRUE(tls);
      EXPECT_EQ(get(*tls, "/hello").first, 200);
    }
  };
  round(kSideBySide);
  EXPECT_EQ(upstream.resumed_handshakes(), 0);
  round(2 * kSideBySide);
  EXPECT_EQ(upstream.resumed_handshakes(), kSideBySide);

  auto other_name = shake_hands("localhost:" + port);
  ASSERT_TRUE(other_name);
  EXPECT_EQ(get(*other_name, "/hello").first, 200);
  EXPECT_EQ(upstream.connections_accepted(), 2 * kSideBySide + 1);
  EXPECT_EQ(upstream.resumed_handshakes(), kSideBySide);
}

// The leaf's handshake settles on AES-128-GCM, whose key schedule is the cheaper, unless the
// client puts ChaCha20 first (as those without AES in hardware do).
TEST_F(TlsTunnels, ClientsGetAes128UnlessTheyPutChaChaFirst) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  std::string authority = "127.0.0.1:" + std::to_string(upstream.port());
  auto suite_of = [](ClientTls& tls) {
    return std::string(SSL_CIPHER_get_name(SSL_get_current_cipher(tls.native_handle())));
  };
  auto usual = shake_hands(authority);
  ASSERT_TRUE(usual);
  EXPECT_EQ(suite_of(*usual), "TLS_AES_128_GCM_SHA256");

  SSL_CTX_set_ciphersuites(client_tls_.native_handle(),
                           "TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256");
  auto chacha_first = shake_hands(authority);
  ASSERT_TRUE(chacha_first);
  EXPECT_EQ(suite_of(*chacha_first), "TLS_CHACHA20_POLY1305_SHA256");
  EXPECT_EQ(get(*chacha_first, "/hello").first, 200);
}

// A server connection that failed while the client shook hands answers the request with 502;
// it is not tried a second time.
TEST_F(TlsTunnels, FailedServerConnectionIsAnsweredOnce) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Untrusted));
  std::string url = "https://127.0.0.1:" + std::to_string(upstream.port()) + "/hello";
  EXPECT_EQ(fetch(url, through()).status, 502);
  EXPECT_EQ(upstream.connections_accepted(), 1);
}

// A server that lets the connection opened for the tunnel go before the request comes: the
// request goes on a new connection.
TEST_F(TlsTunnels, ServerConnectionDroppedBeforeTheRequestIsOpenedAgain) {
  auto tls = tls_presenting(Pki::Leaf::Loopback);
  std::atomic<bool> first_dropped = false;
  LoopbackServer upstream([&](int fd) {
    tcp::socket socket(client_io_, tcp::v4(), ::dup(fd));
    asio::ssl::stream<tcp::socket&> stream(socket, *tls);
    boost::system::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (error) return;
    if (!first_dropped) {
      LoopbackServer::close_connection(fd, false);
      first_dropped = true;
      return;
    }
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(stream, buffer, request, error);
    if (error) return;
    http::response<http::string_body> response(http::status::ok, 11);
    response.body() = "again";
    response.prepare_payload();
    http::write(stream, response, error);
  });
  auto client = shake_hands(upstream.authority());
  ASSERT_TRUE(client);
  ASSERT_TRUE(eventually([&] { return first_dropped.load(); }));
  EXPECT_EQ(get(*client, "/"), std::make_pair(200, std::string("again")));
  EXPECT_EQ(upstream.connections_accepted(), 2);
}

// The client checks the leaf as a browser does, for the host it named in CONNECT: a name or an
// address, each with a leaf of its own.
TEST_F(TlsTunnels, LeafVerifiesForTheTunnelHostOnly) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  std::string port = std::to_string(upstream.port());
  for (std::string host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    auto tls = try_handshake(host + ":" + port, host);
    ASSERT_TRUE(tls);
    EXPECT_EQ(get(*tls, "/hello"), std::make_pair(200, std::string("hello")));
    std::string other = host == "localhost" ? "127.0.0.1" : "localhost";
    EXPECT_FALSE(try_handshake(host + ":" + port, other));
  }
}

// A client resumes its session with the proxy in a new tunnel to the same host; offered in a
// tunnel to another host, the session is refused and that host's own leaf is presented.
TEST_F(TlsTunnels, ClientSessionsResumeOnlyInTunnelsToTheirHost) {
  UpstreamServer upstream(tls_presenting(Pki::Leaf::Loopback));
  std::string port = std::to_string(upstream.port());
  using Session = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;
  // A session of a tunnel to 127.0.0.1, its ticket read with the first response.
  auto session_of_a_tunnel = [&] {
    auto tls = try_handshake("127.0.0.1:" + port, "127.0.0.1");
    EXPECT_TRUE(tls);
    if (!tls) return Session(nullptr, SSL_SESSION_free);
    EXPECT_EQ(get(*tls, "/hello").first, 200);
    // A copy: OpenSSL spoils the connection's own session when it is freed without a TLS close.
    return Session(SSL_SESSION_dup(SSL_get0_session(tls->native_handle())), SSL_SESSION_free);
  };

  Session same_host = session_of_a_tunnel();
  ASSERT_TRUE(same_host && SSL_SESSION_is_resumable(same_host.get()));
  auto resumed = try_handshake("127.0.0.1:" + port, "127.0.0.1", same_host.get());
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(SSL_session_reused(resumed->native_handle()));
  EXPECT_EQ(get(*resumed, "/hello").first, 200);

  Session other_host = session_of_a_tunnel();
  ASSERT_TRUE(other_host);
  auto elsewhere = try_handshake("localhost:" + port, "localhost", other_host.get());
  ASSERT_TRUE(elsewhere);
  EXPECT_FALSE(SSL_session_reused(elsewhere->native_handle()));
  X509* leaf = SSL_get0_peer_certificate(elsewhere->native_handle());
  ASSERT_TRUE(leaf);
  EXPECT_EQ(X509_check_host(leaf, "localhost", 0, 0, nullptr), 1);
  EXPECT_EQ(get(*elsewhere, "/hello").first, 200);
}

}  // namespace
}  // namespace quorvelin::testing
