// The mock server's request log costs nothing while no page listens to it: an entry is built
// only when the event sink says that someone hears "mock://log".

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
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

}  // namespace
}  // namespace quorvelin::testing
