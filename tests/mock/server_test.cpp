// Mock servers started through the commands, answering real HTTP/1.1 and HTTP/2 clients.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <thread>

#include "mock/pipeline.h"
#include "mock/random.h"
#include "mock_test_support.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Waits for the next log event and gives nullopt on timeout, so callers assert the result before
// they dereference it. Successive calls return successive events: a test that checks the log of a
// later request must first take those of the earlier ones.
std::optional<Json> next_log(HeadlessBackend& backend, std::chrono::milliseconds timeout = 5s) {
  auto event = backend.wait_event("mock://log", timeout);
  if (!event) return std::nullopt;
  return event->value();
}

TEST(MockServer, StartReportsBoundPortAndAnswersBothProtocols) {
  HeadlessBackend backend;
  // Port 0 lets the system pick a free port, so tests do not collide. The port really bound is
  // read from the answer.
  auto answer = backend.invoke(
      "start_mock_server",
      Json{{"config",
            {{"id", "s1"},
             {"port", 0},
             {"routes", {route("r1", "GET", "/hello", response("a", 201, R"({"hi":1})"))}}}}});
  ASSERT_TRUE(answer.ok) << answer.error();
  Json status = answer.value();
  std::uint16_t port = status["port"];
  EXPECT_NE(port, 0);
  EXPECT_EQ(status["url"], "http://localhost:" + std::to_string(port));
  EXPECT_TRUE(status["lanUrl"].is_null());
  EXPECT_EQ(status["running"], true);

  // The same port serves both protocols. The log is read in each pass so that the second pass does
  // not see the event of the first.
  for (bool http2 : {false, true}) {
    HttpResult result = http_get(base_url(port) + "/hello", http2);
    EXPECT_EQ(result.status, 201) << result.error;
    EXPECT_EQ(result.body, R"({"hi":1})");
    EXPECT_EQ(result.header("content-type"), "application/json");
    EXPECT_EQ(result.http_version, http2 ? CURL_HTTP_VERSION_2_0 : CURL_HTTP_VERSION_1_1);
    auto log = next_log(backend);
    ASSERT_TRUE(log);
    EXPECT_EQ((*log)["outcome"], "matched");
    EXPECT_EQ((*log)["routeId"], "r1");
    EXPECT_EQ((*log)["responseId"], "a");
    EXPECT_EQ((*log)["serverId"], "s1");
    EXPECT_EQ((*log)["status"], 201);
    // The client's port differs between connections, so only the address in front of it is
    // compared.
    EXPECT_TRUE(std::string((*log)["remoteAddr"]).starts_with("127.0.0.1:"));
  }

  auto list = backend.invoke("get_mock_servers_status").value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], "s1");
}

TEST(MockServer, ParametersInsideASegmentAnswerUnderTheBasePath) {
  HeadlessBackend backend;
  auto templated = [](const std::string& id, const std::string& body) {
    Json reply = response(id, 200, body);
    reply["templating"] = true;
    return reply;
  };
  // The route patterns leave out the base path, yet the requests must carry it. In
  // /reviews/{id}.{format} the segment 7.xml is cut at the dot, giving id 7 and format xml.
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "imported"},
           {"basePath", "/v1"},
           {"routes",
            {route("lists", "GET", "/lists.{format}", templated("a", "{{request.params.format}}")),
             route("review", "GET", "/reviews/{id}.{format}",
                   templated("b", "{{request.params.id}} as {{request.params.format}}"))}}});
  const std::pair<std::string, std::string> answered[] = {
      {"/v1/lists.json", "json"},
      {"/v1/lists.xml", "xml"},
      {"/v1/reviews/7.xml", "7 as xml"},
  };
  for (const auto& [path, body] : answered) {
    HttpResult result = http_get(base_url(port) + path);
    EXPECT_EQ(result.status, 200) << path << " " << result.error;
    EXPECT_EQ(result.body, body) << path;
  }
  // Without the dot the literal part "lists." does not match, so the route is passed over.
  EXPECT_EQ(http_get(base_url(port) + "/v1/lists").status, 404);
}

TEST(MockServer, PortInUseIsRefusedInPortuguese) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "first"}});
  // The port is still held by the first server, so the bind fails and the command answers with an
  // error instead of a status. The check covers the message up to the colon.
  auto refused =
      backend.invoke("start_mock_server", Json{{"config", {{"id", "second"}, {"port", port}}}});
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(
      refused.error().starts_with("Não foi possível abrir a porta " + std::to_string(port) + ": "))
      << refused.error();
  // A refused start must leave no entry behind, and the server that owns the port stays listed.
  auto list = backend.invoke("get_mock_servers_status").value();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], "first");
}

TEST(MockServer, RestartOnTheSamePortWaitsForTheOldListener) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "same"}});
  // Starting an id that already runs replaces its server. The old listener has to release the port
  // before the new one binds, or the start would be refused like a port in use. Three rounds
  // repeat that handover.
  for (int round = 0; round < 3; ++round) {
    auto again =
        backend.invoke("start_mock_server", Json{{"config", {{"id", "same"}, {"port", port}}}});
    ASSERT_TRUE(again.ok) << again.error();
    EXPECT_EQ(again.value()["port"], port);
  }
  // The server has no routes, so 404 is the proof that the last listener answers; without a
  // connection the status would be 0.
  EXPECT_EQ(http_get(base_url(port) + "/x").status, 404);
}

TEST(MockServer, StopAndUnknownIdsAnswerNull) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "s"}});
  // An unknown id is not an error: these commands answer null and leave the running server alone,
  // which the 404 below confirms.
  for (const char* command : {"stop_mock_server", "reset_mock_server_state"})
    EXPECT_EQ(backend.invoke(command, Json{{"id", "nope"}}).json, "null");
  EXPECT_EQ(backend.invoke("update_mock_server", Json{{"config", {{"id", "nope"}}}}).json, "null");
  EXPECT_EQ(http_get(base_url(port) + "/").status, 404);

  // A keep-alive connection that has received its whole answer has nothing in flight. Stopping the
  // server must close it too, and not leave it to the client.
  RawClient idle(port);
  idle.send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
  idle.read_until([](const std::string& bytes) { return count_responses(bytes) == 1; });
  EXPECT_EQ(backend.invoke("stop_mock_server", Json{{"id", "s"}}).json, "null");
  EXPECT_TRUE(idle.closed_within(2s));
  // Once stopped, the id counts as unknown, so a repeated stop is harmless and the status list is
  // empty.
  EXPECT_EQ(backend.invoke("stop_mock_server", Json{{"id", "s"}}).json, "null");
  EXPECT_EQ(backend.invoke("get_mock_servers_status").json, "[]");
  std::this_thread::sleep_for(100ms);
  // Status 0 means that no HTTP answer came at all, unlike the 404 of a server without a matching
  // route.
  EXPECT_EQ(http_get(base_url(port) + "/").status, 0);
}

TEST(MockServer, KeepAliveAndPipelinedRequestsSeeUpdates) {
  HeadlessBackend backend;
  Json config{{"id", "u"}, {"routes", {route("r", "GET", "/v", response("one", 200, "one"))}}};
  std::uint16_t port = start_server(backend, config);
  RawClient client(port);
  // Both requests go out in one write, so the second may already sit in the server's buffer when
  // the first is answered. It must be served from there, without waiting for more input.
  client.send("GET /v HTTP/1.1\r\nHost: x\r\n\r\nGET /v HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string two = client.read_until([](const std::string& b) { return count_responses(b) == 2; });
  EXPECT_EQ(count_responses(two), 2u) << two;

  // The change has to reach a connection that is already open, so the routes in force are those at
  // the time of the request, not those at the time of connecting.
  config["routes"][0]["responses"][0]["body"] = "two";
  config["port"] = 1;  // an update never moves the listener
  ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", config}}).ok);
  client.send("GET /v HTTP/1.1\r\nHost: x\r\n\r\n");
  // The reader keeps what it received before, so it waits for three responses in total and not for
  // one more.
  std::string three =
      client.read_until([](const std::string& b) { return count_responses(b) == 3; });
  EXPECT_EQ(count_responses(three), 3u);
  EXPECT_TRUE(three.ends_with("\r\n\r\ntwo")) << three;
  EXPECT_EQ(backend.invoke("get_mock_servers_status").value()[0]["port"], port);
}

TEST(MockServer, Http2PrefaceSplitByteByByte) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "h2"}});
  RawClient client(port);
  const std::string preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
  // The pauses make the server see incomplete prefaces. A first P could also begin POST or PUT, so
  // it must hold back its choice of protocol until the bytes decide it, and lose none of them.
  for (char byte : preface) {
    client.send(std::string(1, byte));
    std::this_thread::sleep_for(1ms);
  }
  // An empty SETTINGS frame; the server answers with its own SETTINGS frame (type 4).
  client.send(std::string("\0\0\0\4\0\0\0\0\0", 9));
  // An HTTP/2 frame header is 9 bytes long: three for the length, then the type at index 3, which
  // is checked below.
  std::string bytes = client.read_until([](const std::string& b) { return b.size() >= 9; });
  ASSERT_GE(bytes.size(), 9u);
  EXPECT_EQ(bytes[3], '\4');
}

TEST(MockServer, PreflightMatrix) {
  HeadlessBackend backend;
  // The latency of 300 ms doubles as a probe: answers that pass through the normal path take at
  // least that long, a preflight does not.
  Json config{{"id", "c"},
              {"cors", true},
              {"latencyMs", 300},
              {"routes",
               {route("opt", "options", "/declared", response("o", 200, "served")),
                route("any", "ANY", "/any", response("a", 200, "any"))}}};
  std::uint16_t port = start_server(backend, config);
  struct Case {
    const char* path;
    bool request_method_header;
    long status;
    const char* outcome;
  };
  // A request is answered as a preflight when it carries Access-Control-Request-Method and no
  // route is declared for OPTIONS itself. An ANY route does not count as such a declaration, while
  // "options" in lower case does. Without the header, OPTIONS is an ordinary request and may end
  // in 404.
  const Case cases[] = {
      {"/nothing", true, 204, "cors"},
      {"/declared", true, 200, "matched"},
      {"/any", true, 204, "cors"},
      {"/nothing", false, 404, "notFound"},
  };
  for (const auto& c : cases) {
    HttpCall call;
    call.method = "OPTIONS";
    call.url = base_url(port) + c.path;
    call.headers = {"Origin: http://app"};
    if (c.request_method_header) call.headers.push_back("Access-Control-Request-Method: PUT");
    auto started = std::chrono::steady_clock::now();
    HttpResult result = http_call(call);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.status, c.status) << c.path;
    // The CORS headers are expected in all four cases, the 404 included. The origin is echoed, so
    // Vary: Origin has to tell caches that the answer depends on it.
    EXPECT_EQ(result.header("access-control-allow-origin"), "http://app") << c.path;
    EXPECT_EQ(result.header("vary"), "Origin");
    if (std::string(c.outcome) == "cors") {
      EXPECT_TRUE(result.body.empty());
      EXPECT_LT(took, 250ms) << "a preflight is never delayed";
    } else {
      EXPECT_GE(took, 300ms);
    }
    auto log = next_log(backend);
    ASSERT_TRUE(log);
    EXPECT_EQ((*log)["outcome"], c.outcome) << c.path;
    EXPECT_EQ((*log)["responseHeaders"]["Access-Control-Allow-Credentials"], "true");
  }
}

TEST(MockServer, ChaosAndJitter) {
  HeadlessBackend backend;
  // A rate of 100 makes the failure certain. An errorStatus of 0 cannot be sent, so the client
  // gets 500.
  Json config{{"id", "chaos"},
              {"latencyMs", 20},
              {"chaos", {{"enabled", true}, {"errorRate", 100}, {"errorStatus", 0}}},
              {"routes", {route("r", "GET", "/x", response("a", 200, "ok"))}}};
  std::uint16_t port = start_server(backend, config);
  HttpResult failed = http_get(base_url(port) + "/x");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, R"({"error":"Chaos: simulated failure"})");
  auto log = next_log(backend);
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["outcome"], "chaos");
  // Chaos wins over the route: /x would match r, but the log names no route. The latency still
  // applies, hence the lower bound of 20 ms.
  EXPECT_TRUE((*log)["routeId"].is_null());
  EXPECT_GE((*log)["durationMs"].get<int>(), 20);

  // Half the requests fail; with a fixed seed the count is the same on every run.
  config["chaos"] = {{"enabled", true}, {"errorRate", 50}, {"errorStatus", 503}};
  ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", config}}).ok);
  // Seeding again before each series restarts the same sequence of draws. The requests run one
  // after another, so each draw falls to the same request and both series must give equal counts.
  auto count_failures = [&] {
    mock::seed_random(42);
    int failures = 0;
    for (int i = 0; i < 40; ++i) failures += http_get(base_url(port) + "/x").status == 503;
    return failures;
  };
  int first = count_failures();
  // About 20 failures of 40 are expected. The wide bounds only rule out a rate that is ignored or
  // taken as nearly always.
  EXPECT_GT(first, 5);
  EXPECT_LT(first, 35);
  EXPECT_EQ(count_failures(), first);
}

TEST(MockServer, LatencyIsALowerBound) {
  HeadlessBackend backend;
  Json slow = response("a", 200, "slow");
  slow["latencyMs"] = 50;
  // The latencies of server and response add up: 100 + 50 = 150 ms. If the larger one won, the
  // answer could come after 100 ms and both checks would catch it.
  std::uint16_t port = start_server(
      backend, Json{{"id", "l"}, {"latencyMs", 100}, {"routes", {route("r", "GET", "/", slow)}}});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(http_get(base_url(port) + "/", true).status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
  auto log = next_log(backend);
  ASSERT_TRUE(log);
  EXPECT_GE((*log)["durationMs"].get<int>(), 150);
}

TEST(MockServer, DropAndHangFaults) {
  HeadlessBackend backend;
  // The duration is set outside the server's configuration, so it outlasts this backend. It is
  // short here to keep the wait brief and set to 600 s at the end.
  mock::set_hang_duration(300ms);
  Json drop = response("d", 200, "never");
  drop["fault"] = "drop";
  Json hang = response("h", 200, "never");
  hang["fault"] = "hang";
  Json capital = response("c", 200, "served");
  // Fault names are case-sensitive: "Drop" is not taken as a fault, and this route serves its
  // body.
  capital["fault"] = "Drop";
  std::uint16_t port = start_server(
      backend, Json{{"id", "f"},
                    {"routes",
                     {route("d", "GET", "/drop", drop), route("h", "GET", "/hang", hang),
                      route("c", "GET", "/capital", capital)}}});

  RawClient dropped(port);
  // The second request is valid and would be answered on its own. After the drop the connection is
  // gone, so it must get no response either.
  dropped.send("GET /drop HTTP/1.1\r\nHost: x\r\n\r\nGET /capital HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(dropped.closed_within(2s));
  // The predicate never holds, so this collects whatever arrives within 10 ms and shows that not
  // even part of the pipeline was answered.
  EXPECT_EQ(count_responses(dropped.read_until([](auto&) { return false; }, 10ms)), 0u);
  auto log = next_log(backend);
  ASSERT_TRUE(log);
  // A dropped request is still logged, with status 0 and a null body since nothing was sent.
  EXPECT_EQ((*log)["outcome"], "fault");
  EXPECT_EQ((*log)["status"], 0);
  EXPECT_TRUE((*log)["responseBody"].is_null());

  auto started = std::chrono::steady_clock::now();
  // A hang holds the request for the set duration and then ends it without an answer, which the
  // client reports as status 0.
  HttpResult held = http_get(base_url(port) + "/hang", true);
  EXPECT_EQ(held.status, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  ASSERT_TRUE(next_log(backend));

  EXPECT_EQ(http_get(base_url(port) + "/capital").body, "served");
  mock::set_hang_duration(600s);
}

TEST(MockServer, StopWithRequestsInFlightSendsNoLog) {
  HeadlessBackend backend;
  Json slow = response("a", 200, "late");
  // Much longer than the 2 s limits below, so a stop that waited for pending answers would fail
  // the test.
  slow["latencyMs"] = 5000;
  std::uint16_t port =
      start_server(backend, Json{{"id", "busy"}, {"routes", {route("r", "GET", "/", slow)}}});
  RawClient h1(port);
  h1.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  // http_get blocks until its request ends, so it needs a thread of its own while the main thread
  // stops the server.
  std::thread h2([&] { EXPECT_EQ(http_get(base_url(port) + "/", true).status, 0); });
  // Lets both requests reach their latency wait, so that the stop meets one in flight on each
  // protocol.
  std::this_thread::sleep_for(200ms);
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(backend.invoke("stop_mock_server", Json{{"id", "busy"}}).ok);
  EXPECT_TRUE(h1.closed_within(2s));
  h2.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  // Requests cut off by the stop must not appear in the log, unlike the dropped and hung ones of
  // the fault test.
  EXPECT_FALSE(next_log(backend, 200ms));
}

TEST(MockServer, HeadersTemplatesAndFramingOnTheWire) {
  HeadlessBackend backend;
  // 42 is not a valid HTTP status. It goes out as 200, while the log keeps the configured 42.
  Json reply = response("a", 42, "{{request.method}}");
  reply["templating"] = true;
  // Each entry tests one rule. The response's x-trace replaces the server's X-Trace whatever the
  // case of the name, and the given Content-Length gives way to the real one. A value with a line
  // break is left out, since it would break the header block, and so is a disabled entry.
  reply["headers"] = {{{"key", "x-trace"}, {"value", "b"}, {"enabled", true}},
                      {{"key", "Content-Length"}, {"value", "999"}, {"enabled", true}},
                      {{"key", "X-Bad"}, {"value", "a\nb"}, {"enabled", true}},
                      {{"key", "  "}, {"value", "blank"}, {"enabled", true}},
                      {{"key", "X-Off"}, {"value", "off"}, {"enabled", false}}};
  // A 204 has no body in HTTP, so the configured text must not reach the client; on HTTP/1.1 it
  // would be read as the start of the next response.
  Json no_content = response("n", 204, "body of a 204");
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "h"},
           {"headers", {{{"key", "X-Trace"}, {"value", "a"}, {"enabled", true}}}},
           {"routes", {route("r", "POST", "/t", reply), route("n", "GET", "/n", no_content)}}});
  for (bool http2 : {false, true}) {
    HttpCall call;
    call.method = "POST";
    call.url = base_url(port) + "/t";
    call.body = "x";
    call.http2 = http2;
    HttpResult result = http_call(call);
    EXPECT_EQ(result.status, 200) << "status 42 goes out as 200";
    EXPECT_EQ(result.body, "POST");
    EXPECT_EQ(result.header("x-trace"), "b");
    EXPECT_EQ(result.headers.count("x-trace"), 1u);
    // The length is that of the rendered body: "POST" has 4 bytes. The configured 999 shows up in
    // the log alone.
    EXPECT_EQ(result.header("content-length"), "4");
    EXPECT_EQ(result.headers.count("x-bad"), 0u);
    EXPECT_EQ(result.headers.count("x-off"), 0u);
    auto log = next_log(backend);
    ASSERT_TRUE(log);
    EXPECT_EQ((*log)["status"], 42);
    EXPECT_EQ((*log)["responseHeaders"]["Content-Length"], "999");
    EXPECT_EQ((*log)["requestBody"], "x");

    HttpResult empty = http_get(base_url(port) + "/n", http2);
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.empty());
    // Takes the event of the 204 request, so that the next pass reads the log of its own POST.
    ASSERT_TRUE(next_log(backend));
  }
}

TEST(MockServer, NotFoundOutsideBasePathAndBlankTarget) {
  HeadlessBackend backend;
  // The base path works without a leading slash and with a trailing one, and the request may end
  // in a slash as well: /api/users/ finds /users. A target of blanks counts as none, so the proxy
  // stays out of play although it is enabled.
  std::uint16_t port = start_server(
      backend, Json{{"id", "b"},
                    {"basePath", "api/"},
                    {"proxyEnabled", true},
                    {"proxyTarget", "   "},
                    {"routes", {route("r", "GET", "/users", response("a", 200, "users"))}}});
  EXPECT_EQ(http_get(base_url(port) + "/api/users/").body, "users");
  // The route's path without the base path is no match. With no usable proxy target the request
  // ends in the 404 body, which reports the path as it was sent.
  HttpResult outside = http_get(base_url(port) + "/users");
  EXPECT_EQ(outside.status, 404);
  EXPECT_EQ(outside.body,
            R"({"error":"No mock route matched this request","method":"GET","path":"/users"})");
}

}  // namespace
}  // namespace quorvelin::testing
