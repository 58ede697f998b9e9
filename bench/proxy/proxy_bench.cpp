// Requests per second and added latency through the intercepting proxy, beside direct requests
// to the same local server and, when its port is given, beside mitmproxy.
//   proxy_bench [--mitm PORT] [--seconds N] [--clients N]

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "proxy/capture_handler.h"
#include "proxy/certificate_authority.h"
#include "proxy/proxy_server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace quorvelin;

namespace {

// A keep-alive upstream: one thread per connection, a fixed small answer.
template <class Stream>
void answer_requests(Stream& stream) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request<http::string_body> request;
    beast::error_code error;
    http::read(stream, buffer, request, error);
    if (error) return;
    http::response<http::string_body> response(http::status::ok, 11);
    response.set(http::field::content_type, "text/plain");
    response.body() = std::string(256, 'b');
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    http::write(stream, response, error);
    if (error) return;
  }
}

std::uint16_t start_upstream(asio::io_context& io, asio::ssl::context* tls) {
  auto acceptor =
      std::make_shared<tcp::acceptor>(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  std::thread([acceptor, tls, &io] {
    for (;;) {
      auto socket = std::make_shared<tcp::socket>(io);
      acceptor->accept(*socket);
      socket->set_option(tcp::no_delay(true));
      std::thread([socket, tls] {
        if (!tls) return answer_requests(*socket);
        asio::ssl::stream<tcp::socket&> stream(*socket, *tls);
        beast::error_code error;
        stream.handshake(asio::ssl::stream_base::server, error);
        if (!error) answer_requests(stream);
      }).detach();
    }
  }).detach();
  return acceptor->local_endpoint().port();
}

struct Result {
  double rate = 0;
  double mean_latency_us = 0;
};

// `clients` threads, each repeating `one` (which returns false on failure) for `seconds`.
Result measure(int clients, double seconds, const std::function<std::function<bool()>()>& make) {
  std::atomic<long> done{0};
  std::atomic<long> failed{0};
  std::atomic<long long> latency_ns{0};
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      auto one = make();
      while (Clock::now() < until) {
        auto started = Clock::now();
        if (!one()) {
          ++failed;
          one = make();
          continue;
        }
        latency_ns += (Clock::now() - started).count();
        ++done;
      }
    });
  for (auto& thread : threads) thread.join();
  if (failed) std::fprintf(stderr, "  (%ld failed requests)\n", failed.load());
  long n = std::max(1L, done.load());
  return {done / seconds, latency_ns / 1000.0 / n};
}

// Keep-alive HTTP client, direct or through a proxy (absolute-form targets).
std::function<bool()> plain_client(asio::io_context& io, std::uint16_t connect_port,
                                   std::string target) {
  auto socket = std::make_shared<tcp::socket>(io);
  socket->connect(tcp::endpoint(asio::ip::address_v4::loopback(), connect_port));
  socket->set_option(tcp::no_delay(true));
  auto buffer = std::make_shared<beast::flat_buffer>();
  return [socket, buffer, target] {
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    beast::error_code error;
    http::write(*socket, request, error);
    http::response<http::string_body> response;
    if (!error) http::read(*socket, *buffer, response, error);
    return !error && response.result_int() == 200;
  };
}

std::optional<tcp::socket> tunnel(asio::io_context& io, std::uint16_t proxy_port,
                                  std::uint16_t port) {
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), proxy_port));
  socket.set_option(tcp::no_delay(true));
  std::string connect =
      "CONNECT 127.0.0.1:" + std::to_string(port) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  asio::write(socket, asio::buffer(connect));
  std::string head;
  char c;
  while (!head.ends_with("\r\n\r\n")) {
    asio::read(socket, asio::buffer(&c, 1));
    head += c;
  }
  if (!head.starts_with("HTTP/1.1 200")) return std::nullopt;
  return socket;
}

using TlsStream = asio::ssl::stream<tcp::socket>;

bool tls_get(TlsStream& stream, beast::flat_buffer& buffer) {
  http::request<http::empty_body> request(http::verb::get, "/", 11);
  request.set(http::field::host, "127.0.0.1");
  beast::error_code error;
  http::write(stream, request, error);
  http::response<http::string_body> response;
  if (!error) http::read(stream, buffer, response, error);
  return !error && response.result_int() == 200;
}

std::shared_ptr<TlsStream> open_tls(asio::io_context& io, asio::ssl::context& context,
                                    std::optional<std::uint16_t> proxy_port, std::uint16_t port) {
  tcp::socket socket(io);
  if (proxy_port) {
    auto opened = tunnel(io, *proxy_port, port);
    if (!opened) return nullptr;
    socket = std::move(*opened);
  } else {
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    socket.set_option(tcp::no_delay(true));
  }
  auto stream = std::make_shared<TlsStream>(std::move(socket), context);
  beast::error_code error;
  stream->handshake(asio::ssl::stream_base::client, error);
  return error ? nullptr : stream;
}

void report(const char* name, Result result, const Result* baseline, const char* baseline_name) {
  std::printf("%-44s %10.0f req/s  %8.1f us", name, result.rate, result.mean_latency_us);
  if (baseline)
    std::printf("   %.2fx of %s (+%.1f us)", result.rate / baseline->rate, baseline_name,
                result.mean_latency_us - baseline->mean_latency_us);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::uint16_t> mitm;
  double seconds = 3;
  int clients = 8;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--mitm") mitm = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
    if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    if (flag == "--clients") clients = std::atoi(argv[i + 1]);
  }
  char pattern[] = "/tmp/proxy-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);

  auto upstream_ca = *proxy::load_or_generate_ca(folder + "/upstream");
  setenv("SSL_CERT_FILE", (folder + "/upstream/proxy/ca.pem").c_str(), 1);
  asio::ssl::context upstream_context(asio::ssl::context::tls_server);
  SSL_CTX_use_certificate(upstream_context.native_handle(),
                          upstream_ca->leaf_certificate("127.0.0.1")->get());
  SSL_CTX_use_PrivateKey(upstream_context.native_handle(), upstream_ca->leaf_key());
  auto* upstream_tls = &upstream_context;

  asio::io_context blocking_io;
  std::uint16_t plain_port = start_upstream(blocking_io, nullptr);
  std::uint16_t tls_port = start_upstream(blocking_io, upstream_tls);

  asio::io_context proxy_io;
  auto authority = *proxy::load_or_generate_ca(folder + "/proxy");
  auto events = std::make_shared<proxy::EventOutlet>(nullptr);
  proxy::CaptureHandler hooks(events, std::make_shared<proxy::SessionStore>(),
                              std::make_shared<proxy::SequenceCounter>());
  auto server = *proxy::ProxyServer::bind(proxy_io, {0, authority, hooks});
  server->start();
  std::vector<std::thread> workers;
  auto guard = asio::make_work_guard(proxy_io);
  for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
    workers.emplace_back([&] { proxy_io.run(); });
  std::uint16_t proxy_port = server->port();

  std::string plain_url = "http://127.0.0.1:" + std::to_string(plain_port) + "/";
  std::printf("%d clients, %.0f s each\n", clients, seconds);
  Result direct =
      measure(clients, seconds, [&] { return plain_client(blocking_io, plain_port, "/"); });
  report("plain HTTP, direct", direct, nullptr, "");
  Result ours =
      measure(clients, seconds, [&] { return plain_client(blocking_io, proxy_port, plain_url); });
  report("plain HTTP, through the proxy", ours, &direct, "direct");
  if (mitm) {
    Result theirs =
        measure(clients, seconds, [&] { return plain_client(blocking_io, *mitm, plain_url); });
    report("plain HTTP, through mitmproxy", theirs, &direct, "direct");
    std::printf("%-44s %.1fx mitmproxy's rate\n", "  proxy / mitmproxy", ours.rate / theirs.rate);
  }

  asio::ssl::context direct_trust(asio::ssl::context::tls_client);
  direct_trust.load_verify_file(folder + "/upstream/proxy/ca.pem");
  asio::ssl::context proxy_trust(asio::ssl::context::tls_client);
  proxy_trust.load_verify_file(folder + "/proxy/proxy/ca.pem");
  auto keep_alive = [&](asio::ssl::context& trust, std::optional<std::uint16_t> via) {
    return [&, via]() -> std::function<bool()> {
      auto stream = open_tls(blocking_io, trust, via, tls_port);
      auto buffer = std::make_shared<beast::flat_buffer>();
      return [stream, buffer] { return stream && tls_get(*stream, *buffer); };
    };
  };
  Result tls_direct = measure(clients, seconds, keep_alive(direct_trust, std::nullopt));
  report("HTTPS keep-alive, direct", tls_direct, nullptr, "");
  Result tls_ours = measure(clients, seconds, keep_alive(proxy_trust, proxy_port));
  report("HTTPS keep-alive in one tunnel, proxy", tls_ours, &tls_direct, "direct");
  auto fresh = [&](asio::ssl::context& trust, std::optional<std::uint16_t> via) {
    return [&, via]() -> std::function<bool()> {
      return [&, via] {
        auto stream = open_tls(blocking_io, trust, via, tls_port);
        beast::flat_buffer buffer;
        return stream && tls_get(*stream, buffer);
      };
    };
  };
  Result fresh_direct = measure(clients, seconds, fresh(direct_trust, std::nullopt));
  report("HTTPS new connection per request, direct", fresh_direct, nullptr, "");
  Result fresh_ours = measure(clients, seconds, fresh(proxy_trust, proxy_port));
  report("HTTPS new tunnel per request, proxy", fresh_ours, &fresh_direct, "direct");

  constexpr int kHosts = 500;
  auto started = Clock::now();
  for (int i = 0; i < kHosts; ++i)
    (void)authority->leaf_certificate("host" + std::to_string(i) + ".bench");
  double per_host_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - started).count() / kHosts;
  std::printf("%-44s %10.3f ms (goal: under 2 ms)\n", "leaf certificate for a new host",
              per_host_ms);

  server->stop();
  guard.reset();
  proxy_io.stop();
  for (auto& worker : workers) worker.join();
  std::_Exit(0);  // upstream threads are detached and blocked in accept
}
