// Starts the back end in this process and one mock server through "start_mock_server", with
//   GET /static          the bytes of <static-file>, as they are
//   GET /templated/:id   a body of about the same size rendered from request data and fake data
// then prints "port N" and serves until SIGINT or SIGTERM. Log events are counted, not kept; with
// --page they go instead to the browser carrier, which serves a page socket beside the mock
// server and prints its serving line, for page_reader to connect to.
//   mock_bench_server <static-file> [--page]

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/memory.h"
#include "shell/browser_carrier.h"
#include "support/headless_backend.h"

namespace {

using quorvelin::Json;

// Stands in for the page: takes every event's payload, as the carriers do, and drops it.
class CountingSink : public quorvelin::EventSink {
 public:
  void deliver(std::string_view, const std::string& payload_json) override {
    bytes_.fetch_add(payload_json.size(), std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
  }
  std::uint64_t count() const { return count_.load(); }

 private:
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

constexpr const char* kTemplatedBody = R"({
  "id": "{{request.params.id}}",
  "requestId": "{{uuid}}",
  "method": "{{request.method}}",
  "path": "{{request.path}}",
  "page": {{default request.query.page 1}},
  "generatedAt": "{{now}}",
  "owner": {"name": "{{faker.fullName}}", "email": "{{faker.email}}", "city": "{{faker.city}}"},
  "links": {"self": "{{request.url}}", "next": "/templated/{{request.params.id}}?page={{add request.query.page 1}}"},
  "summary": {
    "currency": "BRL",
    "fields": "position is the place of the item in this page; id is stable across pages; name is the display name; price is in the currency above, with two decimals.",
    "note": "Prices include taxes where applicable. Stock levels are refreshed every few minutes, so a product shown as available may sell out before checkout completes."
  },
  "meta": {
    "server": "mock",
    "disclaimer": "This response was produced by a mock server for development and testing. The data is generated and does not describe real people, companies or products."
  }
}
)";

Json route(const std::string& id, const std::string& path, const std::string& body,
           bool templating) {
  Json response{{"id", id + "-answer"},
                {"status", 200},
                {"body", body},
                {"templating", templating},
                {"headers",
                 Json::array({Json{
                     {"key", "Content-Type"}, {"value", "application/json"}, {"enabled", true}}})}};
  return Json{{"id", id},
              {"enabled", true},
              {"method", "GET"},
              {"path", path},
              {"responses", Json::array({response})}};
}

}  // namespace

int main(int argc, char** argv) {
  const bool page = argc == 3 && std::string_view(argv[2]) == "--page";
  if (argc != 2 && !page) {
    std::fprintf(stderr, "usage: %s <static-file> [--page]\n", argv[0]);
    return 2;
  }
  quorvelin::platform::tune_allocator();  // as the program's main does
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }

  // Blocked before any thread starts, so that every thread leaves them to sigwait below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  quorvelin::testing::HeadlessBackend backend;
  auto sink = std::make_shared<CountingSink>();
  backend.app().set_event_sink(sink);

  Json config{
      {"id", "bench"},
      {"port", 0},
      {"routes", Json::array({route("static", "/static", content.str(), false),
                              route("templated", "/templated/:id", kTemplatedBody, true)})}};
  auto started = backend.invoke("start_mock_server", Json{{"config", config}});
  if (!started.ok) {
    std::fprintf(stderr, "start_mock_server failed: %s\n", started.error().c_str());
    return 1;
  }
  std::printf("port %d\n", started.value()["port"].get<int>());
  std::fflush(stdout);

  if (page) {
    // Serves until a stop signal, with the live page as the events' sink.
    if (auto served = quorvelin::run_browser_carrier(backend.shell(), std::nullopt); !served) {
      std::fprintf(stderr, "%s\n", served.error().c_str());
      return 1;
    }
  } else {
    int signal = 0;
    sigwait(&stop, &signal);
  }
  backend.invoke("stop_mock_server", Json{{"id", "bench"}});
  if (!page)
    std::fprintf(stderr, "log events: %llu\n", static_cast<unsigned long long>(sink->count()));
  return 0;
}
