#include "proxy/upstream.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <vector>

#include "proxy/openssl_handles.h"

namespace quorvelin::proxy {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(30);

std::string bare_host(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return host;
}

bool is_address(const std::string& host) {
  beast::error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

// The endpoints of `host`: an address as it is, a name through the resolver (whose thread the
// lookup goes to and comes back from).
awaitable<Expected<std::vector<tcp::endpoint>>> endpoints_of(const asio::any_io_executor& executor,
                                                             const std::string& host,
                                                             std::uint16_t port) {
  std::string bare = bare_host(host);
  beast::error_code not_an_address;
  auto address = asio::ip::make_address(bare, not_an_address);
  if (!not_an_address) co_return std::vector<tcp::endpoint>{tcp::endpoint(address, port)};
  tcp::resolver resolver(executor);
  auto [error, results] = co_await resolver.async_resolve(bare, std::to_string(port), use_nothrow);
  if (error) co_return fail(error.message());
  std::vector<tcp::endpoint> endpoints;
  for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  co_return endpoints;
}

// Resolves and connects `stream`, refusing the proxy's own address.
awaitable<Expected<void>> connect_tcp(ClientConnection& connection, beast::tcp_stream& stream,
                                      const std::string& host, std::uint16_t port) {
  auto endpoints = co_await endpoints_of(stream.get_executor(), host, port);
  if (!endpoints) co_return endpoints.failure();
  if (connection.aborted) co_return fail(std::string(kStoppingReason));
  for (const auto& endpoint : *endpoints)
    if (connection.engine->is_own_endpoint(endpoint))
      co_return fail("the request is aimed at the proxy itself");
  stream.expires_after(kConnectTimeout);
  auto [connect_error, endpoint] = co_await stream.async_connect(*endpoints, use_nothrow);
  if (connect_error) co_return fail(connect_error.message());
  stream.expires_never();
  // The connect waited for the socket to be writable, which leaves the loop watching for that:
  // every acknowledgement of a request would wake it for nothing. Taken up anew, the socket is
  // watched for reading only (and for writing again only when a write has to wait).
  auto& socket = stream.socket();
  beast::error_code error;
  tcp::socket::native_handle_type descriptor = socket.release(error);
  if (error) co_return fail(error.message());
  socket.assign(endpoint.protocol(), descriptor, error);
  if (error) {
    ::close(descriptor);
    co_return fail(error.message());
  }
  beast::error_code ignored;
  stream.socket().set_option(tcp::no_delay(true), ignored);
  stream.socket().non_blocking(true, ignored);  // lets write_message write at once
  co_return Expected<void>{};
}

awaitable<Expected<void>> handshake(Upstream& upstream, Engine& engine) {
  auto& tls = upstream.tls.emplace(upstream.tcp, engine.upstream_tls);
  SSL* ssl = tls.native_handle();
  std::string target = upstream.target.host + ":" + std::to_string(upstream.target.port);
  UpstreamSessions::tag(ssl, engine.upstream_sessions, target);
  if (SessionHandle session = engine.upstream_sessions.take(target))
    SSL_set_session(ssl, session.get());
  std::string host = bare_host(upstream.target.host);
  if (is_address(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
  }
  upstream.tcp.expires_after(kConnectTimeout);
  auto [handshake_error] =
      co_await tls.async_handshake(asio::ssl::stream_base::client, use_nothrow);
  upstream.tcp.expires_never();
  if (handshake_error) co_return fail(handshake_error.message());
  co_return Expected<void>{};
}

}  // namespace

asio::ssl::context make_upstream_tls_context() {
  asio::ssl::context context(asio::ssl::context::tls_client);
  SSL_CTX* native = context.native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  prefer_aes128_suites(native);
  // The system's trusted roots; SSL_CERT_FILE and SSL_CERT_DIR are honoured here.
  SSL_CTX_set_default_verify_paths(native);
  SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
  UpstreamSessions::attach_to(native);
  return context;
}

awaitable<Expected<void>> open_upstream(ClientConnection& connection, UpstreamTarget target) {
  if (auto& ahead = connection.upstream; ahead && ahead->failed_ahead && ahead->target == target) {
    Failure failure = std::move(*ahead->failed_ahead);
    ahead.reset();
    co_return failure;
  }
  connection.upstream.reset();
  if (connection.aborted) co_return fail(std::string(kStoppingReason));
  auto& upstream = connection.upstream =
      std::make_unique<Upstream>(connection.stream.get_executor(), std::move(target));
  auto opened =
      co_await connect_tcp(connection, upstream->tcp, upstream->target.host, upstream->target.port);
  if (opened && upstream->target.tls) opened = co_await handshake(*upstream, *connection.engine);
  if (!opened) connection.upstream.reset();
  co_return opened;
}

awaitable<> open_upstream_ahead(ClientConnection& connection, UpstreamTarget target) {
  UpstreamTarget kept = target;
  auto opened = co_await open_upstream(connection, std::move(target));
  if (opened) co_return;
  auto& failed = connection.upstream =
      std::make_unique<Upstream>(connection.stream.get_executor(), std::move(kept));
  failed->failed_ahead = opened.failure();
  failed->reusable = false;
}

}  // namespace quorvelin::proxy
