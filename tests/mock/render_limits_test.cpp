// Templates that ask for endless work or output: answered with an error, without holding up the
// server's other routes.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "mock_test_support.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Three nested loops of 10000 ask for 10^12 passes. The limit of 10,000,000 is met within the
// first pass of the outermost loop, when about 10 MB of x have been written. That is below the 64
// MiB output limit, so the error names the repeats and not the size.
const std::string kNestedRepeats =
    "{{#repeat 10000}}{{#repeat 10000}}{{#repeat 10000}}x{{/repeat}}{{/repeat}}{{/repeat}}";

Json templated(const std::string& id, const std::string& body) {
  Json reply = response(id, 200, body);
  reply["templating"] = true;
  return reply;
}

TEST(MockRenderLimits, EndlessTemplatesAnswer500WhileOtherRoutesStillAnswer) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend, Json{{"id", "t"},
                    {"routes",
                     {route("heavy", "GET", "/heavy", templated("h", kNestedRepeats)),
                      route("large", "POST", "/large",
                            templated("l",
                                      "{{#repeat 10000}}{{replace request.body '' "
                                      "'xxxxxxxx'}}{{/repeat}}")),
                      route("fast", "GET", "/fast", templated("f", "ok {{request.method}}"))}}});

  // One endless render per worker thread of the back end.
  const unsigned renders = std::max(2u, std::thread::hardware_concurrency());
  // One slot per client, allocated before the threads start: each thread writes its own element,
  // so no lock is needed and the vector never moves. There are at least two, as
  // hardware_concurrency() may return 0.
  std::vector<HttpResult> heavy(renders);
  std::vector<std::thread> clients;
  // i is captured by value because the loop changes it while the threads are already running.
  for (unsigned i = 0; i < renders; ++i)
    clients.emplace_back([&, i] {
      HttpCall call;
      call.url = base_url(port) + "/heavy";
      call.timeout = 60s;
      heavy[i] = http_call(call);
    });
  // Gives the heavy requests time to arrive and occupy the server before /fast is asked for.
  std::this_thread::sleep_for(100ms);
  HttpResult fast = http_get(base_url(port) + "/fast");
  EXPECT_EQ(fast.status, 200) << fast.error;
  EXPECT_EQ(fast.body, "ok GET");

  HttpCall large;
  large.method = "POST";
  large.url = base_url(port) + "/large";
  // Even unchanged, this body repeated 10000 times would come to 1 GB, while 10000 repeats are far
  // below the repeat limit. The size limit is therefore the one that must end this render.
  large.body = std::string(100'000, 'b');
  large.timeout = 60s;
  HttpResult too_large = http_call(large);
  EXPECT_EQ(too_large.status, 500) << too_large.error;
  EXPECT_EQ(Json::parse(too_large.body)["error"],
            "Could not render the template: the template's output is larger than 64 MiB");

  // The results may be read only after the joins. The checks above are EXPECT and not ASSERT
  // because an early return would destroy joinable threads, which ends the process.
  for (auto& client : clients) client.join();
  for (const HttpResult& result : heavy) {
    EXPECT_EQ(result.status, 500) << result.error;
    EXPECT_EQ(result.body,
              R"({"error":"Could not render the template: the template repeats more than )"
              R"(10000000 times in one render"})");
  }
}

TEST(MockRenderLimits, ValuesATemplateMakesStayWithinTheLimits) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "t"},
           {"routes",
            {route("split", "POST", "/split", templated("s", "{{len (split (body) '')}}")),
             route("words", "POST", "/words", templated("w", "{{len (split (body) 'a')}}"))}}});
  HttpCall call;
  call.method = "POST";
  call.url = base_url(port) + "/split";
  call.body = std::string(8 << 20, 'a');  // eight million one-character texts
  call.timeout = 60s;
  // Measured once the body is built, so the client's own copy of 8 MiB belongs to the baseline and
  // not to the growth checked below.
  const std::size_t before = resident_bytes();
  reset_peak_resident();
  HttpResult split = http_call(call);
  const std::size_t peak = peak_resident_bytes();
  EXPECT_EQ(split.status, 500) << split.error << split.body.substr(0, 100);
  EXPECT_EQ(Json::parse(split.body, nullptr, false).value("error", ""),
            "Could not render the template: the template's output is larger than 64 MiB");
  // The body arrives, is held by the request and read by the template: a few times its 8 MiB.
  // The pieces alone would take 400 MiB.
  EXPECT_LT(peak, before + (std::size_t{160} << 20)) << (peak - before) / (1 << 20) << " MiB more";

  // The call keeps its POST method and timeout. Cutting 1000 separators apart leaves 1001 empty
  // pieces, so an ordinary split still gets its result.
  call.url = base_url(port) + "/words";
  call.body = std::string(1000, 'a');
  EXPECT_EQ(http_call(call).body, "1001") << "a split within the limits";
}

TEST(MockRenderLimits, AClientThatAbortsEndsItsRender) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend, Json{{"id", "t"},
                    {"routes", {route("heavy", "GET", "/heavy", templated("h", kNestedRepeats))}}});
  RawClient client(port);
  client.send("GET /heavy HTTP/1.1\r\nHost: x\r\n\r\n");
  // The request has to reach the server and start its render before the connection is cut;
  // otherwise there would be no render to end.
  std::this_thread::sleep_for(50ms);
  client.reset();
  // A render that ran to its limit would be logged with its 500; an ended one is not logged.
  EXPECT_FALSE(backend.wait_event("mock://log", 3s));
}

// The counterpart of the abort test: a client may close its sending side and still wait for the
// answer, so end of input alone must not end the render.
TEST(MockRenderLimits, AClientThatOnlyStopsSendingGetsItsAnswer) {
  HeadlessBackend backend;
  // More steps than a network thread renders, so the render runs while the hang-up watch looks.
  std::uint16_t port =
      start_server(backend, Json{{"id", "t"},
                                 {"routes",
                                  {route("heavy", "GET", "/heavy",
                                         templated("h",
                                                   "{{#repeat 200}}{{#repeat 1000}}x{{/repeat}}"
                                                   "{{/repeat}}"))}}});
  RawClient client(port);
  client.send("GET /heavy HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  client.finish_sending();
  // The predicate returns a count, so reading stops as soon as one complete response is there.
  std::string bytes = client.read_until([](const std::string& b) { return count_responses(b); });
  EXPECT_TRUE(bytes.starts_with("HTTP/1.1 200 OK")) << bytes.substr(0, 200);
  // If the blank line is missing, find() gives npos and adding 4 wraps round to 3. The min() then
  // keeps the start within the string, so substr() does not throw and the count below fails
  // instead.
  const std::string body = bytes.substr(std::min(bytes.size(), bytes.find("\r\n\r\n") + 4));
  // 200 outer passes of 1000 inner ones give 200,000, far below the repeat limit, so the whole
  // output must arrive.
  EXPECT_EQ(std::count(body.begin(), body.end(), 'x'), 200'000);
  auto log = backend.wait_event("mock://log", 3s);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->value()["status"], 200);
}

}  // namespace
}  // namespace quorvelin::testing
