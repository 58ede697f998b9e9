#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "page_socket_server.h"
#include "serve_process.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

using testing::HeadlessBackend;
using testing::PageSocketServer;
using testing::TestSocket;

class PageEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(page_.open(server_.port()), 101);
    ASSERT_TRUE(page_.admit(server_.secret()));
  }

  // Listens to `event` through `page` (the fixture's by default); the listener's id.
  std::uint64_t listen(const std::string& event, TestSocket* page = nullptr) {
    if (!page) page = &page_;
    int id = ++calls_;
    page->send(Json{{"id", id},
                    {"cmd", "plugin:event|listen"},
                    {"args", {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", id}}}}
                   .dump());
    auto answer = page->receive();
    if (!answer) return 0;
    Json parsed = Json::parse(*answer);
    EXPECT_EQ(parsed.value("id", 0), id) << *answer;
    return parsed.value("ok", std::uint64_t{0});
  }

  // Every frame that comes until none has for `quiet`.
  std::vector<Json> read_all(std::chrono::milliseconds quiet = std::chrono::milliseconds(1500)) {
    std::vector<Json> frames;
    while (auto frame = page_.receive(quiet)) frames.push_back(Json::parse(*frame));
    return frames;
  }

  HeadlessBackend backend_;
  PageSocketServer server_{backend_.shell()};
  TestSocket page_;
  int calls_ = 0;
};

TEST_F(PageEvents, EveryListenerHearsEveryEventInTheOrderEmitted) {
  std::uint64_t a1 = listen("test://a");
  std::uint64_t b = listen("test://b");
  std::uint64_t a2 = listen("test://a");
  ASSERT_TRUE(a1 && b && a2);
  for (int n = 0; n < 3; ++n) {
    backend_.app().emit("test://a", R"({"n":)" + std::to_string(n) + "}");
    backend_.app().emit("test://b", R"({"n":)" + std::to_string(n) + "}");
    backend_.app().emit("test://unheard", "{}");
  }
  std::vector<Json> expected;
  for (int n = 0; n < 3; ++n) {
    for (auto listener : {a1, a2})
      expected.push_back({{"event", "test://a"}, {"id", listener}, {"payload", {{"n", n}}}});
    expected.push_back({{"event", "test://b"}, {"id", b}, {"payload", {{"n", n}}}});
  }
  EXPECT_EQ(read_all(std::chrono::milliseconds(500)), expected);
}

// Whether anyone listens is the live page's answer, and it follows listening, unlistening and
// the page going away.
TEST_F(PageEvents, TheSinkKnowsWhetherThePageListens) {
  AppHandle& app = backend_.app();
  EXPECT_FALSE(app.listens("test://a"));
  std::uint64_t a = listen("test://a");
  EXPECT_TRUE(app.listens("test://a"));
  EXPECT_FALSE(app.listens("test://b"));
  page_.send(Json{{"id", 50},
                  {"cmd", "plugin:event|unlisten"},
                  {"args", {{"event", "test://a"}, {"eventId", a}}}}
                 .dump());
  EXPECT_EQ(page_.receive(), R"({"id":50,"ok":null})");
  EXPECT_FALSE(app.listens("test://a"));

  listen("test://a");
  ASSERT_TRUE(app.listens("test://a"));
  {
    TestSocket next;
    ASSERT_EQ(next.open(server_.port()), 101);
    ASSERT_TRUE(next.admit(server_.secret()));
    listen("test://b", &next);  // answered once the new page is the live one
    EXPECT_FALSE(app.listens("test://a")) << "the page taken over from still listens";
    EXPECT_TRUE(app.listens("test://b"));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (app.listens("test://b") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(app.listens("test://b")) << "a page that left still listens";
}

// A page that stops reading while events pour in: its answers come whole and in order (ahead of
// the events still waiting), the events it could not keep up with are dropped, and once it reads
// again it hears exactly once how many it missed; then events reach it again.
TEST_F(PageEvents, ASlowPageLosesEventsNeverAnswersAndHearsOnceHowMany) {
  std::uint64_t flood = listen("test://flood");
  std::uint64_t notice = listen("events-dropped");
  ASSERT_TRUE(flood && notice);
  constexpr int kEvents = 20000;  // 80 MB: far past what the socket's buffers hold
  const std::string pad(4000, 'x');
  auto emit = [&](int n) {
    backend_.app().emit("test://flood",
                        R"({"n":)" + std::to_string(n) + R"(,"pad":")" + pad + R"("})");
  };
  for (int n = 0; n < kEvents / 2; ++n) emit(n);
  ASSERT_TRUE(page_.send(R"({"id":"mid","cmd":"plugin:event|unlisten","args":{"eventId":999}})"));
  for (int n = kEvents / 2; n < kEvents; ++n) emit(n);
  ASSERT_TRUE(page_.send(R"({"id":"last","cmd":"plugin:event|unlisten","args":{"eventId":999}})"));
  // The answers are queued only once their calls are read; give the back end that long.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Reads up to the notice, then lets one more event come after it.
  std::vector<Json> frames;
  while (auto frame = page_.receive(std::chrono::seconds(5))) {
    frames.push_back(Json::parse(*frame));
    if (frames.back().value("event", "") == "events-dropped") break;
  }
  backend_.app().emit("test://flood", R"({"n":-1})");
  std::vector<Json> after = read_all(std::chrono::milliseconds(500));

  int events = 0, last_n = -1, notices = 0;
  std::uint64_t dropped = 0;
  std::vector<std::string> answers;
  for (const Json& frame : frames) {
    if (frame.contains("ok")) {
      answers.push_back(frame["id"]);
      EXPECT_TRUE(frame["ok"].is_null());
      continue;
    }
    ASSERT_TRUE(frame.contains("event")) << frame.dump().substr(0, 200);
    if (frame["event"] == "events-dropped") {
      ++notices;
      EXPECT_EQ(frame["id"], notice);
      dropped = frame["payload"]["count"].get<std::uint64_t>();
      EXPECT_EQ(answers.size(), 2u) << "the notice comes once the queue has drained";
      continue;
    }
    EXPECT_EQ(frame["id"], flood);
    int n = frame["payload"]["n"];
    EXPECT_GT(n, last_n) << "events out of order";
    EXPECT_EQ(frame["payload"]["pad"], pad);
    last_n = n;
    ++events;
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"mid", "last"}));
  EXPECT_EQ(notices, 1);
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(events + dropped, static_cast<std::uint64_t>(kEvents)) << "the count is exact";

  EXPECT_EQ(after,
            std::vector<Json>{Json::parse(R"({"event":"test://flood","id":)" +
                                          std::to_string(flood) + R"(,"payload":{"n":-1}})")})
      << "events flow again, and no second notice comes";
}

}  // namespace
}  // namespace quorvelin
