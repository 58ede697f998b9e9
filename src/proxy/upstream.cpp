#include "proxy/upstream.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>
#include <chrono>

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

}  // namespace

asio::ssl::context make_upstream_tls_context() {
  asio::ssl::context context(asio::ssl::context::tls_client);
  SSL_CTX* native = context.native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  // The system's trusted roots; SSL_CERT_FILE and SSL_CERT_DIR are honoured here.
  SSL_CTX_set_default_verify_paths(native);
  SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
  return context;
}

awaitable<Expected<beast::tcp_stream>> connect_tcp(Engine& engine, const std::string& host,
                                                   std::uint16_t port) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto [resolve_error, endpoints] =
      co_await resolver.async_resolve(bare_host(host), std::to_string(port), use_nothrow);
  if (resolve_error) co_return fail(resolve_error.message());
  for (const auto& entry : endpoints)
    if (engine.is_own_endpoint(entry.endpoint()))
      co_return fail("the request is aimed at the proxy itself");
  beast::tcp_stream stream(executor);
  stream.expires_after(kConnectTimeout);
  auto [connect_error, endpoint] = co_await stream.async_connect(endpoints, use_nothrow);
  if (connect_error) co_return fail(connect_error.message());
  stream.expires_never();
  beast::error_code ignored;
  stream.socket().set_option(tcp::no_delay(true), ignored);
  co_return std::move(stream);
}

awaitable<Expected<std::unique_ptr<Upstream>>> open_upstream(Engine& engine,
                                                             UpstreamTarget target) {
  auto connected = co_await connect_tcp(engine, target.host, target.port);
  if (!connected) co_return connected.failure();
  auto upstream = std::make_unique<Upstream>();
  upstream->target = target;
  if (!target.tls) {
    upstream->plain = std::make_unique<beast::tcp_stream>(std::move(*connected));
    co_return std::move(upstream);
  }
  upstream->tls = std::make_unique<asio::ssl::stream<beast::tcp_stream>>(std::move(*connected),
                                                                         engine.upstream_tls);
  SSL* ssl = upstream->tls->native_handle();
  std::string host = bare_host(target.host);
  if (is_address(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
  }
  beast::get_lowest_layer(*upstream->tls).expires_after(kConnectTimeout);
  auto [handshake_error] =
      co_await upstream->tls->async_handshake(asio::ssl::stream_base::client, use_nothrow);
  beast::get_lowest_layer(*upstream->tls).expires_never();
  if (handshake_error) co_return fail(handshake_error.message());
  co_return std::move(upstream);
}

}  // namespace quorvelin::proxy
