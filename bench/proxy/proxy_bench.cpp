// Requests per second and added latency through the intercepting proxy, beside direct requests
// to the same local server and, when its port is given, beside mitmproxy; the time to issue a
// new host's leaf certificate; and large bodies through the proxy: time beside a direct
// download, the memory the captured sessions hold beside the bodies they keep, and the memory
// held while a 3 GiB body passes through and by a store full of 1 MB sessions. For new tunnels
// the proxy runs in a process of its own, as mitmproxy does, and the processor time each proxy
// spent per tunnel is given beside the rates: in this process the proxy shared the processors
// with the clients' handshakes and the upstream's thread per connection.
//   proxy_bench [--mitm PORT --mitm-pid PID --mitm-ca FILE] [--seconds N] [--clients N]
//               [--threads N] [--only plain|tls|tunnels|large]   (one part alone, for profiling)

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "proxy/capture_handler.h"
#include "proxy/certificate_authority.h"
#include "proxy/server.h"
#include "support/loopback_server.h"
#include "support/spawn_piped.h"
#include "support/test_pki.h"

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

// The TLS upstream's handshakes, and those of them that resumed a session.
struct HandshakeCount {
  long handshakes = 0, resumed = 0;
};
std::atomic<long> upstream_handshakes{0};
std::atomic<long> upstream_resumed{0};
HandshakeCount upstream_handshakes_now() {
  return {upstream_handshakes.load(), upstream_resumed.load()};
}

// A keep-alive upstream on 127.0.0.1, plain or TLS.
std::unique_ptr<quorvelin::testing::LoopbackServer> start_upstream(asio::io_context& io,
                                                                   asio::ssl::context* tls) {
  return std::make_unique<quorvelin::testing::LoopbackServer>([&io, tls](int fd) {
    tcp::socket socket(io, tcp::v4(), ::dup(fd));
    socket.set_option(tcp::no_delay(true));
    if (!tls) return answer_requests(socket);
    asio::ssl::stream<tcp::socket&> stream(socket, *tls);
    beast::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (error) return;
    ++upstream_handshakes;
    if (SSL_session_reused(stream.native_handle())) ++upstream_resumed;
    answer_requests(stream);
  });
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
      // A refused connection throws; it counts as a failed request and a new one is made.
      auto attempt = [](auto&& step) {
        try {
          return step();
        } catch (const std::exception&) {
          return decltype(step())();
        }
      };
      std::function<bool()> one;
      while (Clock::now() < until) {
        if (!one) one = attempt(make);
        auto started = Clock::now();
        if (!one || !attempt(one)) {
          ++failed;
          one = nullptr;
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

struct Figures {
  Result direct, ours;
  std::optional<Result> mitm;
};

void print_row(const char* name, const Result& result) {
  std::printf("  %-30s %10.0f req/s  %9.1f us mean\n", name, result.rate, result.mean_latency_us);
}

// One mode measured directly, through our proxy and through mitmproxy, with the ratios.
Figures compare(const char* title, int clients, double seconds,
                const std::function<std::function<std::function<bool()>()>(int)>& make) {
  enum { kDirect, kOurs, kMitm };
  std::printf("%s\n", title);
  Figures figures;
  figures.direct = measure(clients, seconds, make(kDirect));
  print_row("direct", figures.direct);
  figures.ours = measure(clients, seconds, make(kOurs));
  print_row("through the proxy", figures.ours);
  if (auto theirs = make(kMitm)) {
    figures.mitm = measure(clients, seconds, theirs);
    print_row("through mitmproxy", *figures.mitm);
  }
  std::printf("  proxy / direct rate: %.2f, added latency %.1f us\n",
              figures.ours.rate / figures.direct.rate,
              figures.ours.mean_latency_us - figures.direct.mean_latency_us);
  if (figures.mitm)
    std::printf("  proxy / mitmproxy rate: %.1f (mitmproxy adds %.1f us)\n",
                figures.ours.rate / figures.mitm->rate,
                figures.mitm->mean_latency_us - figures.direct.mean_latency_us);
  return figures;
}

// Processor seconds a process has used so far (user and system), from /proc.
double cpu_seconds_of(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return 0;
  char text[1024];
  std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[n] = 0;
  // Fields 14 and 15, counted after the command name's closing parenthesis.
  const char* at = std::strrchr(text, ')');
  unsigned long user = 0, system = 0;
  if (!at || std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                         &system) != 2)
    return 0;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The proxy as the application runs it (every exchange captured, stored and sent as events), in
// a process of its own as mitmproxy runs: this program again with --serve-proxy, which prints its
// port, serves until its input closes, then prints the bytes of capture events it sent.
class ProxyProcess {
 public:
  ProxyProcess(const char* self, const std::string& folder, unsigned threads) {
    std::string thread_count = std::to_string(threads);
    std::array<char*, 6> args{const_cast<char*>(self),
                              const_cast<char*>("--serve-proxy"),
                              const_cast<char*>(folder.c_str()),
                              const_cast<char*>("--threads"),
                              thread_count.data(),
                              nullptr};
    auto child = quorvelin::testing::spawn_piped(self, args.data());
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output >= 0 ? ::fdopen(child.output, "r") : nullptr;
    unsigned port = 0;
    if (pid_ > 0 && output_ && std::fscanf(output_, "%u", &port) == 1)
      port_ = static_cast<std::uint16_t>(port);
  }
  ~ProxyProcess() { stop(); }

  std::uint16_t port() const { return port_; }  // 0: it did not start
  double cpu_seconds() const { return pid_ > 0 ? cpu_seconds_of(pid_) : 0; }
  // Stops it; the bytes of capture events it sent.
  std::size_t stop() {
    std::size_t event_bytes = 0;
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (output_ && std::fscanf(output_, "%zu", &event_bytes) != 1) event_bytes = 0;
    if (output_) std::fclose(output_);
    output_ = nullptr;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return event_bytes;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::FILE* output_ = nullptr;
  std::uint16_t port_ = 0;
};

// The --serve-proxy side of ProxyProcess.
int serve_proxy(const std::string& folder, unsigned threads) {
  auto authority = proxy::load_or_generate_ca(folder);
  if (!authority) return 1;
  std::atomic<std::size_t> event_bytes{0};
  auto events = std::make_shared<proxy::EventOutlet>(
      [&](std::string_view, const std::string& payload) { event_bytes += payload.size(); });
  proxy::CaptureHandler hooks(events, std::make_shared<proxy::SessionStore>(),
                              std::make_shared<proxy::SequenceCounter>());
  asio::io_context io;
  auto server = proxy::ProxyServer::bind(io, {0, *authority, hooks, threads, {}});
  if (!server) return 1;
  (*server)->start();
  std::printf("%u\n", (*server)->port());
  std::fflush(stdout);
  char ignored;
  while (::read(0, &ignored, 1) > 0) {
  }
  (*server)->stop();
  std::printf("%zu\n", event_bytes.load());
  std::fflush(stdout);
  std::_Exit(0);
}

// Answers every request on a connection with `body`, `repeats` times over, as JSON, one thread
// per connection.
std::uint16_t start_large_upstream(asio::io_context& io, const std::string& body,
                                   std::size_t repeats = 1) {
  auto acceptor =
      std::make_shared<tcp::acceptor>(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  std::thread([acceptor, &io, &body, repeats] {
    for (;;) {
      auto socket = std::make_shared<tcp::socket>(io);
      acceptor->accept(*socket);
      std::thread([socket, &body, repeats] {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        beast::error_code error;
        http::read(*socket, buffer, request, error);
        if (error) return;
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body.size() * repeats) + "\r\nConnection: close\r\n\r\n";
        asio::write(*socket, asio::buffer(head), error);
        for (std::size_t i = 0; i < repeats && !error; ++i)
          asio::write(*socket, asio::buffer(body), error);
        socket->shutdown(tcp::socket::shutdown_send, error);
      }).detach();
    }
  }).detach();
  return acceptor->local_endpoint().port();
}

// GETs `target` on a new connection to `port` and reads the body in 1 MiB blocks, dropping it;
// the seconds it took, or a negative number when the body did not arrive whole.
double timed_download(asio::io_context& io, std::uint16_t port, const std::string& target,
                      std::size_t expected) {
  auto started = Clock::now();
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  asio::write(socket, asio::buffer(request));
  std::string head;
  beast::error_code error;
  std::size_t head_end = asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n", error);
  if (error) return -1;
  std::size_t received = head.size() - head_end;
  std::vector<char> scratch(1 << 20);
  while (received < expected) {
    std::size_t n = socket.read_some(asio::buffer(scratch), error);
    received += n;
    if (error) break;
  }
  if (received != expected) return -1;
  return std::chrono::duration<double>(Clock::now() - started).count();
}

std::size_t resident_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0, resident = 0;
  if (statm) {
    if (std::fscanf(statm, "%lu %lu", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct LargeBodyFigures {
  double direct_s = 0, proxy_s = 0;
  double held_per_body = 0;  // memory the sessions hold, per byte of body they keep
};

// The most `work` makes the process hold beyond what it held before, sampled every 5 ms.
std::size_t peak_growth(const std::function<void()>& work) {
  std::size_t before = resident_bytes();
  std::atomic<bool> done{false};
  std::atomic<std::size_t> peak{before};
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), resident_bytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  work();
  done = true;
  sampler.join();
  return std::max(peak.load(), resident_bytes()) - before;
}

// A proxy of its own, its store keeping what passes through, its events dropped.
struct CapturingProxy {
  CapturingProxy(std::shared_ptr<proxy::ProxyCertificateAuthority> authority, unsigned threads) {
    auto events = std::make_shared<proxy::EventOutlet>([](std::string_view, const std::string&) {});
    proxy::CaptureHandler hooks(events, store, std::make_shared<proxy::SequenceCounter>());
    server = *proxy::ProxyServer::bind(io, {0, std::move(authority), hooks, threads, {}});
    server->start();
  }
  asio::io_context io;  // keeps the proxy's event loops
  std::shared_ptr<proxy::SessionStore> store = std::make_shared<proxy::SessionStore>();
  std::unique_ptr<proxy::ProxyServer> server;
};

struct HeldMemory {
  std::size_t huge_body_peak = 0;  // while one 3 GiB body passes through
  bool huge_body_whole = false;
  std::size_t store_held = 0;  // by 2000 sessions of 1 MB bodies, once their exchanges ended
  std::size_t stored_sessions = 0;
};

// What the proxy holds for bodies far beyond its bounds: one 3 GiB download, then 2000
// downloads of 1 MB whose sessions the store keeps.
HeldMemory measure_held_memory(asio::io_context& io,
                               std::shared_ptr<proxy::ProxyCertificateAuthority> authority,
                               unsigned threads) {
  static const std::string block(1 << 20, 'h');
  constexpr std::size_t kHugeRepeats = 3072;
  static const std::string megabyte = "\"" + std::string(1'000'000 - 2, 'm') + "\"";
  std::uint16_t huge_upstream = start_large_upstream(io, block, kHugeRepeats);
  std::uint16_t small_upstream = start_large_upstream(io, megabyte);

  CapturingProxy capturing(std::move(authority), threads);
  auto& server = capturing.server;
  auto& store = capturing.store;
  HeldMemory held;
  held.huge_body_peak = peak_growth([&] {
    std::string url = "http://127.0.0.1:" + std::to_string(huge_upstream) + "/";
    held.huge_body_whole = timed_download(io, server->port(), url, block.size() * kHugeRepeats) > 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::size_t before = resident_bytes();
  std::string url = "http://127.0.0.1:" + std::to_string(small_upstream) + "/";
  for (std::size_t i = 0; i < proxy::kMaxStoredSessions; ++i)
    timed_download(io, server->port(), url, megabyte.size());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::size_t after = resident_bytes();
  held.store_held = after > before ? after - before : 0;
  held.stored_sessions = store->count();
  server->stop();
  return held;
}

void print_held_memory(const HeldMemory& held) {
  constexpr double kMiB = 1 << 20;
  std::printf("memory held beyond the bounds\n");
  std::printf("  one 3 GiB body passing through  %8.1f MiB at most%s\n", held.huge_body_peak / kMiB,
              held.huge_body_whole ? "" : "  (NOT DELIVERED WHOLE)");
  std::printf("  %zu sessions of 1 MB stored   %8.1f MiB\n", held.stored_sessions,
              held.store_held / kMiB);
}

// Three downloads of a 200 MB JSON body, direct and then through a proxy of their own (whose
// store keeps all three), each figure the best of three.
LargeBodyFigures measure_large_bodies(asio::io_context& io,
                                      std::shared_ptr<proxy::ProxyCertificateAuthority> authority,
                                      unsigned threads) {
  constexpr std::size_t kBody = 200'000'000;
  static const std::string body = "\"" + std::string(kBody - 2, 'j') + "\"";
  std::uint16_t upstream = start_large_upstream(io, body);
  LargeBodyFigures figures{1e9, 1e9, 0};
  for (int i = 0; i < 3; ++i)
    figures.direct_s = std::min(figures.direct_s, timed_download(io, upstream, "/", kBody));

  CapturingProxy capturing(std::move(authority), threads);
  auto& server = capturing.server;
  auto& store = capturing.store;
  std::string url = "http://127.0.0.1:" + std::to_string(upstream) + "/";
  std::size_t before = resident_bytes();
  for (int i = 0; i < 3; ++i)
    figures.proxy_s = std::min(figures.proxy_s, timed_download(io, server->port(), url, kBody));
  // The session is stored before the client gets the last byte; give the connections a moment
  // to end and let go of what they read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::size_t kept = std::min(kBody, proxy::ConnectionLimits{}.kept_body_bytes);
  figures.held_per_body = static_cast<double>(resident_bytes() - before) / (3.0 * kept);
  if (store->count() != 3) std::fprintf(stderr, "  (%zu large sessions stored)\n", store->count());
  server->stop();
  return figures;
}

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

void print_large_bodies(const LargeBodyFigures& large) {
  std::printf("200 MB JSON body, best of 3\n");
  std::printf("  direct                         %8.3f s\n", large.direct_s);
  std::printf("  through the proxy              %8.3f s  (%.2fx direct)\n", large.proxy_s,
              large.proxy_s / large.direct_s);
  std::printf("  held by the 3 sessions         %8.2f x the bodies they keep\n",
              large.held_per_body);
}

void print_large_body_goals(const LargeBodyFigures& large) {
  double ratio = large.proxy_s / large.direct_s;
  std::printf("  200 MB through the proxy within 2x direct: %.2fx, %s\n", ratio,
              verdict(ratio <= 2));
  std::printf("  held per session at most 1.1x its kept body: %.2fx, %s\n", large.held_per_body,
              verdict(large.held_per_body <= 1.1));
}

void print_held_memory_goals(const HeldMemory& held) {
  constexpr double kGiB = 1 << 30;
  std::printf("  3 GiB body held under 1.5 GiB: %.2f GiB, %s\n", held.huge_body_peak / kGiB,
              verdict(held.huge_body_whole && held.huge_body_peak < 1.5 * kGiB));
  std::printf("  2000 x 1 MB sessions held under 1.5 GiB: %.2f GiB, %s\n", held.store_held / kGiB,
              verdict(held.store_held < 1.5 * kGiB));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::uint16_t> mitm;
  std::string mitm_ca;
  double seconds = 3;
  int clients = 8;
  unsigned threads = 0;  // the proxy's own default
  std::string only;      // empty: every part
  std::string serve_folder;
  std::optional<pid_t> mitm_pid;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--only") only = argv[i + 1];
    if (flag == "--mitm") mitm = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
    if (flag == "--mitm-ca") mitm_ca = argv[i + 1];
    if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    if (flag == "--clients") clients = std::atoi(argv[i + 1]);
    if (flag == "--threads") threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    if (flag == "--mitm-pid") mitm_pid = static_cast<pid_t>(std::atoi(argv[i + 1]));
    if (flag == "--serve-proxy") serve_folder = argv[i + 1];
  }
  if (!serve_folder.empty()) return serve_proxy(serve_folder, threads);
  char pattern[] = "/tmp/proxy-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);
  if (only == "large") {
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
    asio::io_context blocking_io;
    auto authority = *proxy::load_or_generate_ca(folder + "/proxy");
    LargeBodyFigures large = measure_large_bodies(blocking_io, authority, threads);
    print_large_bodies(large);
    HeldMemory held = measure_held_memory(blocking_io, authority, threads);
    print_held_memory(held);
    std::printf("\ngoals\n");
    print_large_body_goals(large);
    print_held_memory_goals(held);
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    std::_Exit(0);
  }

  // The upstream's certificate comes from the tests' authority, which SSL_CERT_FILE now names.
  const auto& upstream_pki = quorvelin::testing::pki();
  asio::ssl::context upstream_tls(upstream_pki.server_context().release());

  asio::io_context blocking_io;
  auto plain_upstream = start_upstream(blocking_io, nullptr);
  auto tls_upstream = start_upstream(blocking_io, &upstream_tls);
  std::uint16_t plain_port = plain_upstream->port();
  std::uint16_t tls_port = tls_upstream->port();

  // The proxy as the application runs it: every exchange captured, stored and sent as events.
  asio::io_context proxy_io;  // keeps the proxy's event loops, as the runtime does
  auto authority = *proxy::load_or_generate_ca(folder + "/proxy");
  std::atomic<std::size_t> event_bytes{0};
  auto events = std::make_shared<proxy::EventOutlet>(
      [&](std::string_view, const std::string& payload) { event_bytes += payload.size(); });
  proxy::CaptureHandler hooks(events, std::make_shared<proxy::SessionStore>(),
                              std::make_shared<proxy::SequenceCounter>());
  auto server = *proxy::ProxyServer::bind(proxy_io, {0, authority, hooks, threads, {}});
  server->start();
  std::uint16_t proxy_port = server->port();
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  std::printf("%d clients, %u proxy threads, %.1f s per figure\n", clients, threads, seconds);

  bool all = only.empty();
  bool plain_keep_alive = all || only == "plain";
  bool tls_keep_alive = all || only == "tls";
  bool tunnels = all || only == "tunnels";
  std::optional<Figures> plain, kept, fresh;

  std::string plain_url = "http://127.0.0.1:" + std::to_string(plain_port) + "/";
  if (plain_keep_alive)
    plain = compare("plain HTTP, keep-alive", clients, seconds, [&](int via) {
      std::function<std::function<bool()>()> make;
      if (via == 0) make = [&] { return plain_client(blocking_io, plain_port, "/"); };
      if (via == 1) make = [&] { return plain_client(blocking_io, proxy_port, plain_url); };
      if (via == 2 && mitm) make = [&] { return plain_client(blocking_io, *mitm, plain_url); };
      return make;
    });

  asio::ssl::context direct_trust(asio::ssl::context::tls_client);
  direct_trust.load_verify_file(upstream_pki.ca_file().string());
  asio::ssl::context proxy_trust(asio::ssl::context::tls_client);
  proxy_trust.load_verify_file(folder + "/proxy/proxy/ca.pem");
  asio::ssl::context mitm_trust(asio::ssl::context::tls_client);
  bool with_mitm_tls = mitm && !mitm_ca.empty();
  if (with_mitm_tls) mitm_trust.load_verify_file(mitm_ca);
  auto tls_route = [&](int via) -> std::pair<asio::ssl::context*, std::optional<std::uint16_t>> {
    if (via == 0) return {&direct_trust, std::nullopt};
    if (via == 1) return {&proxy_trust, proxy_port};
    return {&mitm_trust, mitm};
  };

  if (tls_keep_alive)
    kept = compare("HTTPS, keep-alive inside one tunnel", clients, seconds, [&](int via) {
      std::function<std::function<bool()>()> make;
      if (via == 2 && !with_mitm_tls) return make;
      auto [trust, proxy_at] = tls_route(via);
      make = [&blocking_io, trust, proxy_at, tls_port]() -> std::function<bool()> {
        auto stream = open_tls(blocking_io, *trust, proxy_at, tls_port);
        auto buffer = std::make_shared<beast::flat_buffer>();
        return [stream, buffer] { return stream && tls_get(*stream, *buffer); };
      };
      return make;
    });

  // What the proxy's server handshakes were while its tunnels were measured, and the processor
  // time each proxy took for them.
  HandshakeCount before_ours, after_ours;
  std::optional<ProxyProcess> tunnel_proxy;
  if (tunnels) tunnel_proxy.emplace("/proc/self/exe", folder + "/proxy", threads);
  std::array<double, 4> cpu_at{};  // ours before and after, mitmproxy before and after
  if (tunnels && tunnel_proxy->port() != 0)
    fresh = compare("HTTPS, a new tunnel per request", clients, seconds, [&](int via) {
      std::function<std::function<bool()>()> make;
      if (via == 1) before_ours = upstream_handshakes_now();
      if (via == 1) cpu_at[0] = tunnel_proxy->cpu_seconds();
      if (via == 2) after_ours = upstream_handshakes_now();
      if (via == 2) cpu_at[1] = tunnel_proxy->cpu_seconds();
      if (via == 2 && mitm_pid) cpu_at[2] = cpu_seconds_of(*mitm_pid);
      if (via == 2 && !with_mitm_tls) return make;
      auto [trust, proxy_at] = tls_route(via);
      if (via == 1) proxy_at = tunnel_proxy->port();
      make = [&blocking_io, trust, proxy_at, tls_port]() -> std::function<bool()> {
        return [&blocking_io, trust, proxy_at, tls_port] {
          auto stream = open_tls(blocking_io, *trust, proxy_at, tls_port);
          beast::flat_buffer buffer;
          return stream && tls_get(*stream, buffer);
        };
      };
      return make;
    });

  if (fresh && mitm_pid) cpu_at[3] = cpu_seconds_of(*mitm_pid);
  if (fresh) {
    std::printf("  server sessions resumed through the proxy: %ld of %ld handshakes\n",
                after_ours.resumed - before_ours.resumed,
                after_ours.handshakes - before_ours.handshakes);
    double ours_us = (cpu_at[1] - cpu_at[0]) * 1e6 / (fresh->ours.rate * seconds);
    std::printf("  processor time per tunnel: proxy %.0f us", ours_us);
    if (fresh->mitm && mitm_pid)
      std::printf(", mitmproxy %.0f us",
                  (cpu_at[3] - cpu_at[2]) * 1e6 / (fresh->mitm->rate * seconds));
    std::printf("\n");
  }
  std::size_t tunnel_event_bytes = tunnel_proxy ? tunnel_proxy->stop() : 0;

  // New hosts only: every call issues and signs a certificate.
  std::optional<double> per_host_ms;
  if (tunnels) {
    constexpr int kHosts = 2000;
    auto started = Clock::now();
    for (int i = 0; i < kHosts; ++i)
      (void)authority->leaf_certificate("host" + std::to_string(i) + ".bench.example");
    per_host_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count() / kHosts;
    std::printf("leaf certificate for a new host: %.3f ms\n", *per_host_ms);
  }

  std::optional<LargeBodyFigures> large;
  std::optional<HeldMemory> held;
  if (all) {
    large = measure_large_bodies(blocking_io, authority, threads);
    print_large_bodies(*large);
    held = measure_held_memory(blocking_io, authority, threads);
    print_held_memory(*held);
  }

  std::printf("\ngoals\n");
  if (plain)
    std::printf("  plain HTTP keep-alive at least 0.5x direct: %.2fx, %s\n",
                plain->ours.rate / plain->direct.rate,
                verdict(plain->ours.rate >= 0.5 * plain->direct.rate));
  if (fresh) {
    double added_per_tunnel_ms =
        (fresh->ours.mean_latency_us - fresh->direct.mean_latency_us) / 1000;
    std::printf("  a new HTTPS tunnel adds at most 2.5 ms, capture included: %.2f ms, %s\n",
                added_per_tunnel_ms, verdict(added_per_tunnel_ms <= 2.5));
  }
  for (auto [name, figures] :
       {std::pair<const char*, std::optional<Figures>*>{"plain HTTP", &plain},
        {"HTTPS keep-alive", &kept},
        {"HTTPS new tunnels", &fresh}}) {
    if (!*figures || !(*figures)->mitm) continue;
    double ratio = (*figures)->ours.rate / (*figures)->mitm->rate;
    std::printf("  %s at least 20x mitmproxy: %.1fx, %s\n", name, ratio, verdict(ratio >= 20));
  }
  if (per_host_ms)
    std::printf("  new host's leaf under 2 ms: %.3f ms, %s\n", *per_host_ms,
                verdict(*per_host_ms < 2));
  if (large) print_large_body_goals(*large);
  if (held) print_held_memory_goals(*held);
  std::printf("(%zu bytes of capture events)\n", event_bytes.load() + tunnel_event_bytes);

  server->stop();
  std::filesystem::remove_all(folder);
  std::fflush(stdout);
  std::_Exit(0);  // no teardown: the proxy and upstream threads end with the process
}
