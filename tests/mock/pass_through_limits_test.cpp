// What passing on may hold: the answer's size, the time a silent target gets, the transfers of a
// client that went away or a server that stopped, and requests that would loop.

#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "mock/pass_through.h"
#include "mock_test_support.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

std::string target_at(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

Json passing_on(const std::string& id, const std::string& target) {
  return Json{{"id", id}, {"proxyEnabled", true}, {"proxyTarget", target}};
}

std::string error_of(const HttpResult& result) {
  Json body = Json::parse(result.body, nullptr, false);
  return body.is_object() ? body.value("error", "") : "";
}

// Waits up to `time` for `done`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds time = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Limits for the servers a test starts; the defaults come back after it.
class PassThroughBounds : public ::testing::Test {
 protected:
  void limit(const mock::PassThroughLimits& limits) { mock::set_pass_through_limits(limits); }
  void TearDown() override { mock::set_pass_through_limits(mock::PassThroughLimits{}); }
};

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
  EXPECT_LT(resident_bytes(), before + (std::size_t{256} << 20));
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; })) << "the transfer ended";
}

TEST_F(PassThroughBounds, AClientThatAbortsAndAStoppedServerEndTheTransfer) {
  EndlessUpstream upstream(1024, 20ms);
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("slow", target_at(upstream.port())));

  RawClient aborting(port);
  aborting.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(eventually([&] { return upstream.streaming() == 1; }));
  aborting.reset();
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; }, 3s)) << "after the reset";

  RawClient waiting(port);
  waiting.send("GET /b HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(eventually([&] { return upstream.streaming() == 1; }));
  ASSERT_TRUE(backend.invoke("stop_mock_server", Json{{"id", "slow"}}).ok);
  EXPECT_TRUE(eventually([&] { return upstream.streaming() == 0; }, 3s)) << "after the stop";
}

TEST_F(PassThroughBounds, ASilentTargetIs502AfterTheSilenceBound) {
  limit({.max_silence = 1s});
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(silent.port())));
  const auto start = std::chrono::steady_clock::now();
  HttpResult result = http_get(base_url(port) + "/x");
  EXPECT_EQ(result.status, 502) << result.error;
  EXPECT_EQ(error_of(result),
            "Proxy to " + target_at(silent.port()) + "/x failed: the target sent nothing for 1 s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(PassThroughBounds, ClientsThatGiveUpOnASilentTargetLeaveNoSockets) {
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("silent", target_at(silent.port())));
  const std::size_t before = open_descriptors();
  {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 50; ++i) {
      clients.push_back(std::make_unique<RawClient>(port));
      clients.back()->send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    EXPECT_TRUE(eventually([&] { return open_descriptors() >= before + 150; }))
        << "each client, its accepted connection and its transfer";
    for (auto& client : clients) client->reset();
  }
  EXPECT_TRUE(eventually([&] { return open_descriptors() <= before + 5; }, 4s))
      << open_descriptors() << " descriptors, " << before << " before";
}

TEST_F(PassThroughBounds, RequestsBeyondTheInFlightBoundAre502AtOnce) {
  limit({.max_in_flight = 2});
  SilentUpstream silent;
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, passing_on("busy", target_at(silent.port())));
  RawClient first(port);
  RawClient second(port);
  first.send("GET /1 HTTP/1.1\r\nHost: x\r\n\r\n");
  second.send("GET /2 HTTP/1.1\r\nHost: x\r\n\r\n");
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
    return http_call(call).status == 0;
  }));
}

TEST(PassThroughLoops, TwoServersPassingToEachOtherAnswerOnce) {
  HeadlessBackend backend;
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
  EXPECT_EQ(error_of(result),
            "Proxy to " + target_at(b_port) +
                "/ping failed: the request came back to this mock server (a pass-through loop)");
  EXPECT_LT(open_descriptors(), before + 20);
}

TEST_F(PassThroughBounds, AChainLongerThanTheHopBoundIs502) {
  limit({.max_hops = 2});
  RecordingUpstream upstream("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  HeadlessBackend backend;
  std::uint16_t third = start_server(backend, passing_on("c", target_at(upstream.port())));
  std::uint16_t second = start_server(backend, passing_on("b", target_at(third)));
  std::uint16_t first = start_server(backend, passing_on("a", target_at(second)));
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
  char host[256] = {0};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  for (const std::string& spelling :
       {"http://localhost:" + port, "http://[::ffff:127.0.0.1]:" + port,
        "http://[::ffff:7f00:1]:" + port, "http://127.0.0.2:" + port, "http://0.0.0.0:" + port,
        "http://2130706433:" + port, "http://0x7f.1:" + port, "http://[::1]:" + port,
        "http://me.localhost:" + port}) {
    config["proxyTarget"] = spelling;
    ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", config}}).ok);
    HttpResult result = http_get(base_url(self) + "/x");
    EXPECT_EQ(result.status, 502) << spelling;
    EXPECT_TRUE(error_of(result).ends_with("failed: the target is this mock server itself"))
        << spelling << ": " << error_of(result);
  }

  // A name that only the resolver leads to this machine, to a server on every address.
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, nullptr, &found) != 0) return;  // no name for this machine
  ::freeaddrinfo(found);
  Json exposed{{"id", "exposed"}, {"proxyEnabled", true}, {"exposeLan", true}};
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
