// Time, processor time and peak memory of HTTP requests to a local server, through
// execute_http_request (the whole back end), bare libcurl keeping one easy handle, or one curl
// process, one way per process so that peaks stay apart.
//   http_bench many|large backend|curl|curl-without-agent|cli|bridge [requests]
// "curl" sends the User-Agent header every request of the back end carries, so both format the
// same header lines; "curl-without-agent" sends none, as curl does by default.
// "cli" runs the curl program once for all the requests; the server closes each connection, so
// it opens one per request, as the back end does. "bridge" times a call that does no network
// work (cancel_http_request of an unknown id): what the command bridge alone costs per call.
// Prints "time_ms=T cpu_ms=C peak_mb=P" (C: processor time of this process and its children,
// the server's included; P: the growth of the resident set while the work ran).

#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "../support/fresh_curl.h"
#include "http/request_parts.h"
#include "platform/memory.h"
#include "support/client_calls.h"
#include "support/loopback_server.h"

namespace {

using quorvelin::Json;
using Clock = std::chrono::steady_clock;

static_assert(bench::kClientUserAgent == quorvelin::http::kDefaultUserAgent);

constexpr std::size_t kLargeBody = 100u << 20;
constexpr std::size_t kPiece = 1u << 20;

// Answers each connection: "/large" with 100 MB of text, anything else with a few bytes.
class BenchServer {
 public:
  BenchServer() : piece_(kPiece, 'x') {
    for (std::size_t i = 99; i < piece_.size(); i += 100) piece_[i] = '\n';
  }
  std::string url(const char* path) const { return "http://" + server_.authority() + path; }

 private:
  void answer(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      long got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      head.append(buffer, std::size_t(got));
    }
    bool large = head.starts_with("GET /large");
    std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(large ? kLargeBody : 13) +
                           "\r\nConnection: close\r\n\r\n";
    if (!large) response += "hello, world!";
    write_all(fd, response);
    for (std::size_t sent = 0; large && sent < kLargeBody; sent += kPiece) write_all(fd, piece_);
    ::shutdown(fd, SHUT_WR);
  }

  static void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      long sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(std::size_t(sent));
    }
  }

  std::string piece_;
  quorvelin::testing::LoopbackServer server_{[this](int fd) { answer(fd); }};  // last
};

std::size_t backend_get(quorvelin::testing::HeadlessBackend& backend, const Json& arguments) {
  auto answer = backend.invoke("execute_http_request", arguments, std::chrono::minutes(5));
  // The record's text is not parsed: a 100 MB body would measure the parser, not the client.
  if (!answer.ok || answer.json.find("\"status\":200") == std::string::npos) {
    std::fprintf(stderr, "execute_http_request: %.200s\n", answer.json.c_str());
    std::exit(1);
  }
  return answer.json.size();
}

// One curl process fetching `url` `count` times, its output discarded.
void curl_program(const std::string& url, int count) {
  char config[] = "/tmp/http_bench_XXXXXX";
  int fd = ::mkstemp(config);
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "url = \"" + url + "\"\noutput = \"/dev/null\"\n";
  if (::write(fd, lines.data(), lines.size()) != long(lines.size())) std::exit(1);
  ::close(fd);
  pid_t child = ::fork();
  if (child == 0) {
    ::execlp("curl", "curl", "-s", "--noproxy", "*", "--config", config, nullptr);
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::unlink(config);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "curl program failed (%d)\n", status);
    std::exit(1);
  }
}

double cpu_ms() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  return total;
}

double resident_mb() {
  return static_cast<double>(quorvelin::platform::resident_memory_bytes()) / (1024.0 * 1024.0);
}

double peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: http_bench many|large backend|curl|curl-without-agent|cli|bridge "
                 "[requests]\n");
    return 2;
  }
  std::string work = argv[1], client = argv[2];
  int requests = argc > 3 ? std::atoi(argv[3]) : 2000;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  BenchServer server;
  std::optional<quorvelin::testing::HeadlessBackend> backend;
  if (client == "backend" || client == "bridge") backend.emplace();
  bench::ReusedCurl bare(client == "curl" ? bench::kClientUserAgent : std::string_view());
  // The call's arguments are made once per URL, as a page composes its request once: building
  // the JSON value is the harness's work, not the client's; each call still gets its own copy.
  std::string arguments_url;
  Json arguments;
  auto get = [&](const std::string& url) -> std::size_t {
    if (client == "bridge")
      return backend->invoke("cancel_http_request", Json{{"requestId", "none"}}).json.size();
    if (!backend) return bare.get(url);
    if (arguments_url != url) {
      arguments = Json{{"request", quorvelin::testing::request_json(url)}};
      arguments_url = url;
    }
    return backend_get(*backend, arguments);
  };
  get(server.url("/warm-up"));

  std::string url = server.url(work == "large" ? "/large" : "/small");
  int count = work == "large" ? 1 : requests;
  double before = resident_mb();
  double cpu_before = cpu_ms();
  auto start = Clock::now();
  if (client == "cli")
    curl_program(url, count);
  else
    for (int i = 0; i < count; ++i) get(url);
  double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("time_ms=%.1f cpu_ms=%.1f peak_mb=%.1f\n", elapsed, cpu_ms() - cpu_before,
              peak_mb() - before);
  return 0;
}
