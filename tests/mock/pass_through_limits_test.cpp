// What passing on may hold: the answer's size, the time a silent target gets, the transfers of a
// client that went away or a server that stopped, and requests that would loop.

#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "mock/pass_through.h"
#include "mock_test_support.h"
#include "support/eventually.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// No slash at the end: the error texts checked below are this string followed directly by the
// request's path.
std::string target_at(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

// Leaves the port out, so start_server fills it in. The id is what stop_mock_server is later
// given.
Json passing_on(const std::string& id, const std::string& target) {
  return Json{{"id", id}, {"proxyEnabled", true}, {"proxyTarget", target}};
}

// Parses without exceptions: a body that is not JSON, as after a failed transfer, gives an empty
// text, and the comparison in the test then shows the mismatch.
std::string error_of(const HttpResult& result) {
  Json body = Json::parse(result.body, nullptr, false);
  return body.is_object() ? body.value("error", "") : "";
}

// `count` clients that have each sent a request to `port` and wait for its answer.
std::vector<std::unique_ptr<RawClient>> waiting_clients(std::uint16_t port, int count) {
  // Held by pointer because a copied RawClient would close the same descriptor twice.
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port));
    clients.back()->send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  return clients;
}

// Limits for the servers a test starts; the defaults come back after it.
class PassThroughBounds : public ::testing::Test {
 protected:
  // Call it before start_server. Designated initializers leave the limits that are not named at
  // their defaults.
  void limit(const mock::PassThroughLimits& limits) { mock::set_pass_through_limits(limits); }
  // The limits are set through a free function rather than on a server, so without this they would
  // carry over into later tests of the same process.
  void TearDown() override { mock::set_pass_through_limits(mock::PassThroughLimits{}); }
};

// With chunks of 64 KiB the 4 MiB are full after 64 of them, and the next one goes beyond.
TEST_F(PassThroughBounds, AnEndlessAnswerIs502AtTheHoldingBound) {
  limit({.max_answer_bytes = std::size_t{4} << 20});
  EndlessUpstream upstream(64 * 1024, 0ms);
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("endless", target_at(upstream.port())));
  const std::size_t before = resident_bytes();
  HttpResult result = http_get(base_url(port) + "/stream");
  EXPECT_EQ(result.status, 502) << result.error;
  EXPECT_EQ(error_of(result), "Proxy to " + target_at(upstream.port()) +
                                  "/stream failed: the answer's body is larger than 4 MiB");
  // Far looser than the 4 MiB limit: it catches an answer that piles up without end, not small
  // overheads.
  EXPECT_LT(resident_bytes(), before + (std::size_t{256} << 20));
  // The upstream notices the closed connection when a send fails, a moment after the client has
  // its 502, hence the wait.
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; })) << "the transfer ended";
}

TEST_F(PassThroughBounds, AClientThatAbortsAndAStoppedServerEndTheTransfer) {
  // 1 KiB every 20 ms is some 150 KiB in 3 s: the transfer goes on while little data gathers, so
  // its end points to the reset or the stop.
  EndlessUpstream upstream(1024, 20ms);
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("slow", target_at(upstream.port())));

  RawClient aborting(port);
  aborting.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  // Without first seeing the transfer run, the later wait for 0 could pass before it had even
  // begun.
  ASSERT_TRUE(eventually([&] { return upstream.streaming() == 1; }));
  aborting.reset();
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; }, 3s)) << "after the reset";

  // This client stays open to the end of the test, so here the stop has to end the transfer.
  RawClient waiting(port);
  waiting.send("GET /b HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(eventually([&] { return upstream.streaming() == 1; }));
  ASSERT_TRUE(backend.invoke("stop_mock_server", Json{{"id", "slow"}}).ok);
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; }, 3s)) << "after the stop";
}

TEST_F(PassThroughBounds, ASilentTargetIs502AfterTheSilenceBound) {
  limit({.max_silence = 1s});
  // The kernel completes connections into the backlog, so connecting succeeds and the wait is for
  // the first byte of the answer.
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(silent.port())));
  const auto start = std::chrono::steady_clock::now();
  HttpResult result = http_get(base_url(port) + "/x");
  EXPECT_EQ(result.status, 502) << result.error;
  EXPECT_EQ(error_of(result),
            "Proxy to " + target_at(silent.port()) + "/x failed: the target sent nothing for 1 s");
  // Also below the 5 s after which http_get itself would give up, with status 0 instead of 502.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(PassThroughBounds, ClientsThatGiveUpOnASilentTargetLeaveNoSockets) {
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(silent.port())));
  // Taken once both servers listen, so that their own sockets are part of the baseline.
  const std::size_t before = open_descriptors();
  {
    std::vector<std::unique_ptr<RawClient>> clients = waiting_clients(port, 50);
    // 50 clients at three descriptors each make 150, as both ends live in this process. Waiting
    // for them makes the resets hit exchanges that are under way.
    EXPECT_TRUE(eventually([&] { return open_descriptors() >= before + 150; }))
        << "each client, its accepted connection and its transfer";
    for (auto& client : clients) client->reset();
  }
  // reset() has already closed the clients' own ends, so what is left to go are the server's two
  // sockets per client. The 5 allow for unrelated descriptors.
  EXPECT_TRUE(eventually([&] { return open_descriptors() <= before + 5; }, 4s))
      << open_descriptors() << " descriptors, " << before << " before";
}

TEST_F(PassThroughBounds, ClientsThatCloseOnASilentTargetEndTheirUpstreamExchange) {
  HoldingUpstream upstream;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(upstream.port())));
  {
    std::vector<std::unique_ptr<RawClient>> clients = waiting_clients(port, 50);
    // The upstream counts the connections it holds, so 50 means that each request has got a
    // connection of its own through to the target.
    ASSERT_TRUE(eventually([&] { return upstream.open_connections() == 50; }));
  }  // an orderly close, as a client that gives up sends
  // A closed client and one that merely stopped sending look alike at first, since both send a
  // FIN. The next test needs the second kind to be served, so the server gets time to tell them
  // apart.
  EXPECT_TRUE(eventually([&] { return upstream.open_connections() == 0; }, 5s))
      << upstream.open_connections() << " upstream connections still open";
}

TEST_F(PassThroughBounds, AClientThatOnlyStopsSendingGetsTheAnswerAfterInterimOnes) {
  // The 2500 ms run from when the upstream takes the connection. They leave a long silence in
  // which the interim answer has to appear.
  HoldingUpstream upstream("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate", 2500ms);
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("slow", target_at(upstream.port())));
  RawClient client(port);
  client.send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
  client.finish_sending();
  // Interim answers end in a blank line too, so the condition waits for the blank line that is
  // followed by the body. The default 5 s outlast the upstream's delay.
  std::string bytes =
      client.read_until([](const std::string& b) { return b.ends_with("\r\n\r\nlate"); });
  EXPECT_TRUE(bytes.starts_with("HTTP/1.1 102 Processing\r\n\r\n")) << bytes;
  EXPECT_TRUE(bytes.ends_with("\r\n\r\nlate")) << bytes;
  EXPECT_NE(bytes.find("HTTP/1.1 200 OK\r\n"), std::string::npos) << bytes;
}

TEST_F(PassThroughBounds, AStopEndsEveryExchangeWaitingOnASilentTarget) {
  HoldingUpstream upstream;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(upstream.port())));
  // Taken before the clients connect, so the last check covers their sockets as well as the
  // server's.
  const std::size_t before = open_descriptors();
  std::vector<std::unique_ptr<RawClient>> clients = waiting_clients(port, 20);
  ASSERT_TRUE(eventually([&] { return upstream.open_connections() == 20; }));
  ASSERT_TRUE(backend.invoke("stop_mock_server", Json{{"id", "silent"}}).ok);
  // The clock starts when the stop command has returned; the upstream connections and the clients'
  // must all be closed within 4 s of that.
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_TRUE(eventually([&] { return upstream.open_connections() == 0; }, 3s))
      << upstream.open_connections() << " upstream connections still open";
  for (auto& client : clients) EXPECT_TRUE(client->closed_within(1s)) << "the client's connection";
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 4s);
  // Closes the clients' own descriptors, which would otherwise keep the count 20 above the
  // baseline.
  clients.clear();
  EXPECT_TRUE(eventually([&] { return open_descriptors() <= before + 5; }, 3s))
      << open_descriptors() << " descriptors, " << before << " before";
}

TEST_F(PassThroughBounds, AnswersOfEveryServerStayWithinTheTotalBudget) {
  // Two answers at their own limit, 2 * 32 MiB, use up the whole budget, so sixteen at once have
  // to run into it.
  limit({.max_answer_bytes = std::size_t{32} << 20, .max_total_bytes = std::size_t{64} << 20});
  EndlessUpstream upstream(256 * 1024, 0ms);
  HeadlessBackend backend;
  std::uint16_t first = start_server(backend, passing_on("a", target_at(upstream.port())));
  std::uint16_t second = start_server(backend, passing_on("b", target_at(upstream.port())));
  // The peak belongs to the whole process; without the reset it could still be that of an earlier
  // test.
  reset_peak_resident();
  const std::size_t before = resident_bytes();
  std::vector<std::thread> callers;
  // Sized before the threads start: each writes its own element, so no lock is needed and nothing
  // is moved. Capturing `i` by value gives each thread its own index.
  std::vector<HttpResult> results(16);
  for (std::size_t i = 0; i < results.size(); ++i)
    callers.emplace_back([&, i] {
      HttpCall call;
      // Odd callers go to the first server and even ones to the second, so a budget kept per
      // server would show up as a higher peak.
      call.url = base_url(i % 2 ? first : second) + "/stream";
      call.timeout = 20s;
      results[i] = http_call(call);
    });
  for (auto& caller : callers) caller.join();
  // Read before the checks below, so that their own allocations do not count.
  const std::size_t peak = peak_resident_bytes();
  int spent = 0;
  for (const HttpResult& result : results) {
    EXPECT_EQ(result.status, 502) << result.error;
    // The others may fail on their own 32 MiB limit instead; which caller meets which limit
    // depends on timing.
    if (error_of(result).ends_with("the 64 MiB all servers may hold at once")) ++spent;
  }
  EXPECT_GT(spent, 0) << "sixteen answers of up to 32 MiB are more than the 64 MiB budget";
  // Sixteen bounded answers alone would hold 512 MiB. The address sanitizer's allocator keeps
  // freed memory in quarantine, so there the peak says nothing of what was held.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak, before + (std::size_t{160} << 20)) << (peak - before) / (1 << 20) << " MiB more";
#else
  (void)peak;
  (void)before;
#endif
  // The upstream still never ends its answer, so 502 is the right result here; a server that had
  // died would give status 0.
  EXPECT_EQ(http_get(base_url(first) + "/after").status, 502) << "the program lives";
}

TEST_F(PassThroughBounds, TheRequestsBodyCountsInTheTotalBudget) {
  // 5 MiB is more than the whole budget and 3 MiB fits. Two posts of 3 MiB fit only one after the
  // other, as 6 MiB would not, so the second shows that the first gave its share back.
  limit({.max_total_bytes = std::size_t{4} << 20});
  RecordingUpstream upstream("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("post", target_at(upstream.port())));
  auto post = [&](std::size_t bytes) {
    HttpCall call;
    call.method = "POST";
    call.url = base_url(port) + "/up";
    call.body = std::string(bytes, 'x');
    return http_call(call);
  };
  HttpResult refused = post(std::size_t{5} << 20);
  EXPECT_EQ(refused.status, 502) << refused.error;
  EXPECT_EQ(error_of(refused), "Proxy to " + target_at(upstream.port()) +
                                   "/up failed: the bodies being passed on hold the 4 MiB all "
                                   "servers may hold at once");
  EXPECT_TRUE(upstream.requests().empty()) << "a body beyond the budget is not sent";

  // Within it, and again (its share came back): both go on whole.
  for (int i = 0; i < 2; ++i) {
    HttpResult passed = post(std::size_t{3} << 20);
    EXPECT_EQ(passed.status, 200) << passed.error;
    EXPECT_EQ(passed.body, "ok");
  }
  // No wait is needed, because the upstream records a request before it replies. The ASSERT
  // protects back() on an empty vector.
  ASSERT_EQ(upstream.requests().size(), 2u);
  EXPECT_EQ(upstream.requests().back().body.size(), std::size_t{3} << 20);
}

TEST_F(PassThroughBounds, OneAnswerHoldsNoMoreThanItsBound) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  limit({.max_answer_bytes = std::size_t{100} << 20});
  EndlessUpstream upstream(256 * 1024, 0ms);
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("one", target_at(upstream.port())));
  reset_peak_resident();
  // After the reset the peak starts from the current amount, so its distance from this baseline is
  // what the one request added, the client's and upstream's buffers included.
  const std::size_t before = resident_bytes();
  EXPECT_EQ(http_get(base_url(port) + "/stream").status, 502);
  const std::size_t peak = peak_resident_bytes();
  // A buffer that doubles holds its old bytes and their copy at once: 120 MiB on the way here.
  EXPECT_LT(peak, before + (std::size_t{110} << 20)) << (peak - before) / (1 << 20) << " MiB more";
}

TEST_F(PassThroughBounds, RequestsBeyondTheInFlightBoundAre502AtOnce) {
  // The two clients below take both slots and keep them, since their target does not answer.
  limit({.max_in_flight = 2});
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("busy", target_at(silent.port())));
  RawClient first(port);
  RawClient second(port);
  first.send("GET /1 HTTP/1.1\r\nHost: x\r\n\r\n");
  second.send("GET /2 HTTP/1.1\r\nHost: x\r\n\r\n");
  // A silent upstream gives no sign that a request has reached it, so a pause lets the server take
  // in both before the third comes.
  std::this_thread::sleep_for(200ms);
  HttpResult third = http_get(base_url(port) + "/3");
  EXPECT_EQ(third.status, 502);
  EXPECT_EQ(error_of(third),
            "Proxy to " + target_at(silent.port()) +
                "/3 failed: 2 requests of this server are being passed on already");
  first.reset();
  second.reset();
  // The slots come back: a request waits for the silent target again instead.
  EXPECT_TRUE(eventually([&] {
    HttpCall call;
    call.url = base_url(port) + "/4";
    call.timeout = 300ms;
    // Status 0 means curl ran out of its 300 ms while the request waited on the target, so it had
    // a slot. A 502 means the slots are still taken, and the call is tried again.
    return http_call(call).status == 0;
  }));
}

TEST(PassThroughLoops, TwoServersPassingToEachOtherAnswerOnce) {
  HeadlessBackend backend;
  // Each config names the other server's port, so both ports must be known before either server
  // starts.
  const std::uint16_t a_port = unused_port();
  const std::uint16_t b_port = unused_port();
  Json a = passing_on("a", target_at(b_port));
  a["port"] = a_port;
  Json b = passing_on("b", target_at(a_port));
  b["port"] = b_port;
  ASSERT_EQ(start_server(backend, a), a_port);
  ASSERT_EQ(start_server(backend, b), b_port);
  const std::size_t before = open_descriptors();
  HttpResult result = http_get(base_url(a_port) + "/ping");
  EXPECT_EQ(result.status, 502) << result.error;
  // The text names b's port because a is the one that recognizes the request: it goes a, b, a, and
  // a's target is b. That 502 then travels back through b and a with its text unchanged.
  EXPECT_EQ(error_of(result),
            "Proxy to " + target_at(b_port) +
                "/ping failed: the request came back to this mock server (a pass-through loop)");
  // A loop that went on would open more sockets with each round; 20 leaves room for the few that
  // one round needs.
  EXPECT_LT(open_descriptors(), before + 20);
}

TEST_F(PassThroughBounds, AChainLongerThanTheHopBoundIs502) {
  limit({.max_hops = 2});
  RecordingUpstream upstream("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  HeadlessBackend backend;
  // Started from the far end, because each server needs the port of the next one.
  std::uint16_t third = start_server(backend, passing_on("c", target_at(upstream.port())));
  std::uint16_t second = start_server(backend, passing_on("b", target_at(third)));
  std::uint16_t first = start_server(backend, passing_on("a", target_at(second)));
  // Through b and c the request makes two hops and reaches the upstream. Starting at a, c would be
  // the third, so c refuses, and the error names c's target, the upstream.
  EXPECT_EQ(http_get(base_url(second) + "/x").body, "ok") << "two hops";
  HttpResult result = http_get(base_url(first) + "/x");
  EXPECT_EQ(result.status, 502);
  EXPECT_EQ(error_of(result),
            "Proxy to " + target_at(upstream.port()) +
                "/x failed: the request has passed through 2 mock servers already");
}

TEST(PassThroughLoops, EverySpellingOfThisServerIsRefused) {
  HeadlessBackend backend;
  Json config{{"id", "self"}, {"proxyEnabled", true}, {"port", unused_port()}};
  const std::string port = std::to_string(config["port"].get<int>());
  config["proxyTarget"] = "http://127.0.0.1:" + port;
  std::uint16_t self = start_server(backend, config);
  // gethostname need not end a truncated name with a zero; the last byte, kept out of the size
  // passed, does that.
  char host[256] = {0};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  for (const std::string& spelling :
       {"http://localhost:" + port, "http://[::ffff:127.0.0.1]:" + port,
        "http://[::ffff:7f00:1]:" + port, "http://127.0.0.2:" + port, "http://0.0.0.0:" + port,
        "http://2130706433:" + port, "http://0x7f.1:" + port, "http://[::1]:" + port,
        "http://me.localhost:" + port}) {
    // The same running server gets each new target through an update, so the check must hold for
    // changed configurations and not just at the start.
    config["proxyTarget"] = spelling;
    ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", config}}).ok);
    HttpResult result = http_get(base_url(self) + "/x");
    EXPECT_EQ(result.status, 502) << spelling;
    EXPECT_TRUE(error_of(result).ends_with("failed: the target is this mock server itself"))
        << spelling << ": " << error_of(result);
  }

  // A name that only the resolver leads to this machine, to a server on every address.
  addrinfo* found = nullptr;
  // The lookup only tells whether the name resolves here; its result is freed unused. Where it
  // does not, the rest of the test is left out.
  if (::getaddrinfo(host, nullptr, nullptr, &found) != 0) return;  // no name for this machine
  ::freeaddrinfo(found);
  Json exposed{{"id", "exposed"}, {"proxyEnabled", true}, {"exposeLan", true}};
  // A port of its own, as the first server is still running on the other one.
  exposed["port"] = unused_port();
  exposed["proxyTarget"] =
      "http://" + std::string(host) + ":" + std::to_string(exposed["port"].get<int>());
  std::uint16_t exposed_port = start_server(backend, exposed);
  HttpResult named = http_get(base_url(exposed_port) + "/x");
  EXPECT_EQ(named.status, 502);
  EXPECT_TRUE(error_of(named).ends_with("failed: the target is this mock server itself"))
      << error_of(named);
}

}  // namespace
}  // namespace quorvelin::testing
