// The mock server's request log costs nothing while no page listens to it: an entry is built
// only when the event sink says that someone hears "mock://log".

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mock_test_support.h"

namespace quorvelin::testing {
namespace {

// Stands in for the pages: listens to "mock://log" only while told to, and keeps what reaches it.
class SwitchedSink : public EventSink {
 public:
  std::atomic<bool> listening{false};
  mutable std::atomic<int> asked{0};

  bool listens(std::string_view event) const override {
    if (event == "mock://log") ++asked;
    return event == "mock://log" && listening;
  }
  void deliver(std::string_view event, const std::string& payload_json) override {
    std::lock_guard lock(mutex_);
    if (event == "mock://log") logs_.push_back(Json::parse(payload_json));
  }
  std::vector<Json> logs() {
    std::lock_guard lock(mutex_);
    return logs_;
  }

 private:
  std::mutex mutex_;
  std::vector<Json> logs_;
};

TEST(MockLogListening, EntriesAreBuiltOnlyWhileSomeoneListens) {
  HeadlessBackend backend;
  auto sink = std::make_shared<SwitchedSink>();
  backend.app().set_event_sink(sink);
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "quiet"}, {"routes", {route("r", "GET", "/hello", response("a", 200, "hi"))}}});
  // Answers and other servers' work go on while nobody listens; only the entries are skipped.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(http_get(base_url(port) + "/hello?unheard").status, 200);
  EXPECT_EQ(http_get(base_url(port) + "/missing").status, 404);
  EXPECT_EQ(sink->asked.load(), 4) << "each answered request asks once";
  EXPECT_TRUE(sink->logs().empty()) << "an entry was built with nobody listening";

  sink->listening = true;
  EXPECT_EQ(http_get(base_url(port) + "/hello?heard").status, 200);
  sink->listening = false;
  EXPECT_EQ(http_get(base_url(port) + "/hello?unheard-again").status, 200);
  auto logs = sink->logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["query"], "heard");
  EXPECT_EQ(logs[0]["routeId"], "r");
  backend.app().set_event_sink(nullptr);
}

// A configured body is escaped for the log once and shown by every entry after, even when the
// first entries are built at the same time; a templated body is shown as each request rendered
// it, and a new configuration's body replaces the old one in the entries.
TEST(MockLogListening, EntriesShowTheBodyEachRequestWasAnswered) {
  HeadlessBackend backend;
  auto sink = std::make_shared<SwitchedSink>();
  sink->listening = true;
  backend.app().set_event_sink(sink);
  const std::string fixed = "{\"say\":\"hi \\\"there\\\"\"}\n";
  Json templated = response("t", 200, "n={{request.query.n}}");
  templated["templating"] = true;
  auto config = [&](const std::string& body) {
    return Json{{"id", "shown"},
                {"routes",
                 {route("f", "GET", "/fixed", response("a", 200, body)),
                  route("t", "GET", "/templated", templated)}}};
  };
  std::uint16_t port = start_server(backend, config(fixed));

  constexpr int kClients = 8, kRequests = 4;
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client)
    clients.emplace_back([&] {
      for (int n = 0; n < kRequests; ++n)
        EXPECT_EQ(http_get(base_url(port) + "/fixed").body, fixed);
    });
  for (std::thread& client : clients) client.join();
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(http_get(base_url(port) + "/templated?n=" + std::to_string(n)).body,
              "n=" + std::to_string(n));
  Json update = config("changed");
  update["port"] = port;
  ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", update}}).ok);
  EXPECT_EQ(http_get(base_url(port) + "/fixed").body, "changed");

  auto logs = sink->logs();
  ASSERT_EQ(logs.size(), std::size_t{kClients * kRequests + 3});
  for (int n = 0; n < kClients * kRequests; ++n) EXPECT_EQ(logs[n]["responseBody"], fixed) << n;
  EXPECT_EQ(logs[kClients * kRequests]["responseBody"], "n=1");
  EXPECT_EQ(logs[kClients * kRequests + 1]["responseBody"], "n=2");
  EXPECT_EQ(logs.back()["responseBody"], "changed") << "an entry kept the old body";
  backend.app().set_event_sink(nullptr);
}

}  // namespace
}  // namespace quorvelin::testing
