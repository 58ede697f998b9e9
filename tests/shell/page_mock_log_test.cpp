// A page listening to "mock://log" through the real page socket: it gets every entry of a mock
// server in the order the requests were answered while it reads, and, when it falls behind, the
// entries it could not take are dropped and counted in one notice; stopping the server while it
// listens loses no entry and holds up neither the stop nor the page. Listeners and pages that
// come and go while a server is busy, and a back end torn down under the flow, are heard at once
// and leave nothing behind.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "page_socket_server.h"
#include "serve_process.h"
#include "support/client_calls.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

using testing::HeadlessBackend;
using testing::PageSocketServer;
using testing::TestSocket;

// A page on `server` that listens to each of `events`, in order; the listener ids.
std::vector<std::uint64_t> open_listening_page(TestSocket& page, PageSocketServer& server,
                                               const std::vector<std::string>& events) {
  std::vector<std::uint64_t> ids;
  if (page.open(server.port()) != 101 || !page.admit(server.secret())) return ids;
  for (const std::string& event : events) {
    page.send(Json{{"id", event},
                   {"cmd", "plugin:event|listen"},
                   {"args", {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", 1}}}}
                  .dump());
    auto answer = page.receive();
    if (!answer) return {};
    ids.push_back(Json::parse(*answer).value("ok", std::uint64_t{0}));
  }
  return ids;
}

// Starts a mock server whose one route answers GET /e with `body`; its base URL.
std::string start_mock(HeadlessBackend& backend, const std::string& body) {
  Json response{{"id", "a"}, {"status", 200}, {"body", body}};
  Json config{{"id", "logged"},
              {"port", 0},
              {"routes", Json::array({Json{{"id", "r"},
                                           {"enabled", true},
                                           {"method", "GET"},
                                           {"path", "/e"},
                                           {"responses", Json::array({response})}}})}};
  auto started = backend.invoke("start_mock_server", Json{{"config", config}});
  EXPECT_TRUE(started.ok) << started.error();
  return started.ok ? "http://127.0.0.1:" + std::to_string(started.value()["port"].get<int>()) : "";
}

// Clients that each GET `target` from the mock server on `port` over their own connections until
// `stop`, or until the server stops answering; `answered` counts the 200s.
class BusyClients {
 public:
  BusyClients(int port, std::string target, int count = 4) {
    for (int client = 0; client < count; ++client)
      threads_.emplace_back([this, port, target] {
        while (!stop_) {
          auto answer = testing::http_get(port, target);
          if (!answer || answer->status != 200) return;
          ++answered_;
        }
      });
  }
  ~BusyClients() { join(); }
  void join() {
    stop_ = true;
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  int answered() const { return answered_; }
  // Waits (at most 10 s) until `count` more requests have been answered.
  bool wait_for(int count) {
    const int until = answered_ + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered_ < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return answered_ >= until;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> answered_ = 0;
  std::vector<std::thread> threads_;
};

int port_of(const std::string& base) {
  return std::stoi(base.substr(base.rfind(':') + 1));
}

void send_requests(HeadlessBackend& backend, const std::string& base, int count) {
  for (int n = 0; n < count; ++n)
    ASSERT_EQ(testing::execute(backend, testing::request_json(base + "/e?n=" + std::to_string(n)))
                  .value("status", 0),
              200);
}

TEST(PageMockLog, APageThatReadsGetsEveryEntryInOrder) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  TestSocket page;
  auto ids = open_listening_page(page, server, {"mock://log"});
  ASSERT_EQ(ids.size(), 1u);
  std::string base = start_mock(backend, "hello");
  constexpr int kRequests = 40;
  send_requests(backend, base, kRequests);

  const std::vector<std::string> keys{"id",      "serverId",        "timestamp",      "method",
                                      "path",    "query",           "requestHeaders", "requestBody",
                                      "status",  "responseHeaders", "responseBody",   "durationMs",
                                      "routeId", "responseId",      "outcome",        "remoteAddr"};
  for (int n = 0; n < kRequests; ++n) {
    auto frame = page.receive(std::chrono::seconds(5));
    ASSERT_TRUE(frame) << "entry " << n << " did not come";
    ASSERT_TRUE(frame->starts_with(R"({"event":"mock://log","id":)" + std::to_string(ids[0]) +
                                   R"(,"payload":{"id":")"))
        << frame->substr(0, 100);
    Json entry = Json::parse(*frame)["payload"];
    EXPECT_EQ(entry["query"], "n=" + std::to_string(n)) << "entries out of order";
    EXPECT_EQ(entry["responseBody"], "hello");
    EXPECT_EQ(entry["serverId"], "logged");
    // Keys in their fixed order: each one's quoted name comes after the one before.
    std::size_t at = 0;
    for (const std::string& key : keys) {
      std::size_t found = frame->find("\"" + key + "\":", at);
      ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
      at = found;
    }
  }
  EXPECT_FALSE(page.receive(std::chrono::milliseconds(200))) << "more entries than requests";
}

// Entries of requests answered at the same time leave in shared socket writes: each still
// reaches the page as one whole frame, none is lost, and each client's entries keep its order.
TEST(PageMockLog, APageThatReadsGetsEveryEntryOfABurstWhole) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  TestSocket page;
  auto ids = open_listening_page(page, server, {"mock://log", "events-dropped"});
  ASSERT_EQ(ids.size(), 2u);
  std::string base = start_mock(backend, std::string(2000, 'x'));
  constexpr int kClients = 8, kRequests = 40;
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client)
    clients.emplace_back([&, client] {
      for (int n = 0; n < kRequests; ++n) {
        const std::string query = "c=" + std::to_string(client) + "&n=" + std::to_string(n);
        testing::execute(backend, testing::request_json(base + "/e?" + query, "GET", query));
      }
    });
  for (std::thread& client : clients) client.join();

  std::vector<int> next(kClients, 0);
  for (int entries = 0; entries < kClients * kRequests; ++entries) {
    auto frame = page.receive(std::chrono::seconds(5));
    ASSERT_TRUE(frame) << "only " << entries << " entries came";
    Json parsed = Json::parse(*frame, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "not one whole frame: " << frame->substr(0, 100);
    ASSERT_EQ(parsed["event"], "mock://log") << "entries were dropped";
    const std::string query = parsed["payload"]["query"];
    int client = std::stoi(query.substr(2)), n = std::stoi(query.substr(query.find("n=") + 2));
    EXPECT_EQ(n, next[client]++) << "client " << client << "'s entries out of order";
    EXPECT_EQ(parsed["payload"]["responseBody"], std::string(2000, 'x'));
  }
  EXPECT_FALSE(page.receive(std::chrono::milliseconds(200))) << "more entries than requests";
}

TEST(PageMockLog, APageThatFallsBehindHearsHowManyEntriesItMissed) {
  HeadlessBackend backend;
  FrameFlowLimits limits;
  limits.observation_bytes = 256 * 1024;
  PageSocketServer server(backend.shell(), limits);
  TestSocket page;
  auto ids = open_listening_page(page, server, {"mock://log", "events-dropped"});
  ASSERT_EQ(ids.size(), 2u);
  // Entries of about 100 KB each, sent while the page reads nothing: far more than the socket's
  // buffers and the bound of waiting observations hold.
  std::string base = start_mock(backend, std::string(100 * 1024, 'b'));
  constexpr int kRequests = 200;
  send_requests(backend, base, kRequests);

  int entries = 0, last_n = -1, notices = 0;
  std::uint64_t dropped = 0;
  while (auto frame = page.receive(std::chrono::seconds(1))) {
    Json parsed = Json::parse(*frame);
    if (parsed["event"] == "events-dropped") {
      EXPECT_EQ(parsed["id"], ids[1]);
      dropped += parsed["payload"]["count"].get<std::uint64_t>();
      ++notices;
      continue;
    }
    ASSERT_EQ(parsed["event"], "mock://log");
    int n = std::stoi(parsed["payload"]["query"].get<std::string>().substr(2));
    EXPECT_GT(n, last_n) << "entries out of order";
    last_n = n;
    ++entries;
  }
  EXPECT_GE(notices, 1);
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(entries + dropped, static_cast<std::uint64_t>(kRequests)) << "the count is exact";
}

TEST(PageMockLog, StoppingAServerWhileAPageListensLosesNothingAndHangsNothing) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  TestSocket page;
  auto ids = open_listening_page(page, server, {"mock://log", "events-dropped", "test-end"});
  ASSERT_EQ(ids.size(), 3u);
  std::string base = start_mock(backend, std::string(1500, 'x'));
  // Clients keep the server busy until it stops under them.
  constexpr int kClients = 4;
  std::atomic<int> answered = 0, sent = 0;
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client)
    clients.emplace_back([&] {
      for (int n = 0; n < 2000; ++n) {
        ++sent;
        if (testing::execute(backend, testing::request_json(base + "/e")).value("status", 0) != 200)
          return;
        ++answered;
      }
    });
  // Once the stop is over and every client is done, an event of its own follows the entries.
  std::thread stopper([&] {
    while (answered < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto stopped = backend.invoke("stop_mock_server", Json{{"id", "logged"}});
    EXPECT_TRUE(stopped.ok) << stopped.error();
    for (std::thread& client : clients) client.join();
    backend.app().emit("test-end", std::string("null"));
  });

  std::uint64_t entries = 0, dropped = 0;
  for (;;) {
    auto frame = page.receive(std::chrono::seconds(10));
    ASSERT_TRUE(frame) << "the stop or the page was held up";
    Json parsed = Json::parse(*frame, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "not one whole frame: " << frame->substr(0, 100);
    if (parsed["event"] == "test-end") break;
    if (parsed["event"] == "events-dropped")
      dropped += parsed["payload"]["count"].get<std::uint64_t>();
    else if (parsed["event"] == "mock://log" && parsed["payload"]["responseBody"].is_string())
      ++entries;
  }
  stopper.join();
  // Each answer follows its entry; a request the stop cut short may have had one too.
  EXPECT_GE(entries + dropped, static_cast<std::uint64_t>(answered.load()));
  EXPECT_LE(entries + dropped, static_cast<std::uint64_t>(sent.load()));
  // The page is still served.
  page.send(
      R"({"id":"after","cmd":"plugin:event|listen","args":{"event":"later","target":{"kind":"Any"},"handler":2}})");
  auto answer = page.receive(std::chrono::seconds(5));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with(R"({"id":"after","ok":)")) << *answer;
}

// Reads frames until the event `marker`; false when it did not come. Counts the entries read.
bool read_until(TestSocket& page, const std::string& marker, int& entries) {
  while (auto frame = page.receive(std::chrono::seconds(10))) {
    Json parsed = Json::parse(*frame, nullptr, false);
    if (parsed.is_discarded()) return false;
    if (parsed["event"] == marker) return true;
    if (parsed["event"] == "mock://log") ++entries;
  }
  return false;
}

TEST(PageMockLog, AListenerThatLeavesWhileAServerIsBusyHearsNoMoreAndTheServerGoesOn) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  TestSocket page;
  auto ids = open_listening_page(page, server, {"mock://log", "test-mark"});
  ASSERT_EQ(ids.size(), 2u);
  std::string base = start_mock(backend, std::string(500, 'x'));
  BusyClients clients(port_of(base), "/e");
  ASSERT_TRUE(clients.wait_for(50));
  backend.app().emit("test-mark", std::string("1"));
  int entries = 0;
  ASSERT_TRUE(read_until(page, "test-mark", entries));
  EXPECT_GT(entries, 0) << "the page heard no entry while it listened";

  page.send(Json{{"id", "gone"}, {"cmd", "plugin:event|unlisten"}, {"args", {{"eventId", ids[0]}}}}
                .dump());
  bool answered = false;
  while (!answered) {
    auto frame = page.receive(std::chrono::seconds(10));
    ASSERT_TRUE(frame) << "the unlisten was not answered";
    answered = frame->starts_with(R"({"id":"gone","ok":null})");
  }
  // What was queued before the answer comes before the mark; nothing is built after it.
  backend.app().emit("test-mark", std::string("2"));
  ASSERT_TRUE(read_until(page, "test-mark", entries));
  ASSERT_TRUE(clients.wait_for(50)) << "the server stopped answering";
  backend.app().emit("test-mark", std::string("3"));
  int after = 0;
  ASSERT_TRUE(read_until(page, "test-mark", after));
  EXPECT_EQ(after, 0) << "entries reached a listener that had left";
}

// The page that takes over hears the entries at once, while the threads that serve requests
// may still know the one before it.
TEST(PageMockLog, APageThatTakesOverFromOneThatLeftHearsEveryEntryAfterIt) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  std::string base = start_mock(backend, std::string(500, 'x'));
  BusyClients clients(port_of(base), "/e");
  for (int round = 0; round < 3; ++round) {
    TestSocket page;
    auto ids = open_listening_page(page, server, {"mock://log", "test-mark"});
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_TRUE(clients.wait_for(50));
    backend.app().emit("test-mark", std::string("null"));
    int entries = 0;
    ASSERT_TRUE(read_until(page, "test-mark", entries)) << "round " << round;
    EXPECT_GT(entries, 0) << "round " << round << ": the new page heard nothing";
  }  // each page leaves with entries still coming
  ASSERT_TRUE(clients.wait_for(50)) << "the server stopped answering";
}

// The sanitizer build tells whether anything is used after it went or left behind.
TEST(PageMockLog, ABackEndTornDownWhileEntriesFlowHangsAndLeaksNothing) {
  TestSocket page;
  std::optional<BusyClients> clients;
  {
    HeadlessBackend backend;
    PageSocketServer server(backend.shell());
    auto ids = open_listening_page(page, server, {"mock://log"});
    ASSERT_EQ(ids.size(), 1u);
    std::string base = start_mock(backend, std::string(500, 'x'));
    clients.emplace(port_of(base), "/e");
    ASSERT_TRUE(clients->wait_for(50));
    ASSERT_TRUE(page.receive()) << "no entry came";
  }
  clients.reset();  // each ends once the server has gone
  while (page.receive(std::chrono::seconds(5))) {
  }
}

}  // namespace
}  // namespace quorvelin
