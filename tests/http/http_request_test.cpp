// execute_http_request and cancel_http_request driven through the back end, against real
// servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <future>

#include "support/client_calls.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Checks both ends of one exchange: the record the caller gets back, and the request as the server
// parsed it.
TEST(HttpRequest, SendsExactlyTheComposedRequest) {
  TestServer server(answer_with("hello"));
  HeadlessBackend backend;
  Json request = request_json(server.url("/p"), "post");
  // Two rows share a name in different case. ReceivedRequest::header() returns the first match, so
  // reading "2" below shows that "1" was not sent ahead of it. A tab inside a value is allowed, a
  // line break is not: it would end the header early and start another.
  request["headers"] =
      Json::array({row("X-One", "1"), row("X-Off", "no", false), row("", "x"), row("Bad Name", "x"),
                   row("X-Break", "a\nb"), row("x-one", "2"), row("X-Tab", "a\tb")});
  request["bodyContent"] = "payload";
  auto response = execute(backend, request);
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["statusText"], "OK");
  EXPECT_EQ(response["body"], "hello");
  EXPECT_EQ(response["size"], 5);
  EXPECT_EQ(response["error"], nullptr);
  EXPECT_EQ(response["isJson"], false);
  EXPECT_EQ(response["setCookies"], Json::array());

  // The server records a request before its handler answers, so once a response is back the entry
  // is there. at() throws if nothing arrived.
  auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  // The URL had no query, yet the target ends in "?". AUrlAlwaysGoesOutWithAQuery covers this rule
  // in detail.
  EXPECT_EQ(sent.target, "/p?");
  EXPECT_EQ(sent.body, "payload");
  EXPECT_EQ(sent.header("x-one"), "2");
  EXPECT_EQ(sent.header("x-tab"), "a\tb");
  EXPECT_EQ(sent.header("user-agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/120.0.0.0 Safari/537.36");
  // The first three names are rows that must be dropped. The others were never asked for, so
  // finding one would mean the client adds headers of its own beyond the user agent.
  for (const char* absent : {"x-off", "bad name", "x-break", "accept", "expect", "content-type",
                             "authorization", "cookie", "accept-encoding"})
    EXPECT_FALSE(sent.has_header(absent)) << absent;
}

TEST(HttpRequest, QueryParametersAndBodies) {
  TestServer server(answer_with("hello"));
  HeadlessBackend backend;

  // The URL brings its own query, so rows are appended with "&". With userid=7 already there, the
  // id row is expected to be left out, as are the disabled row and the one without a name.
  Json with_params = request_json(server.url("/s?userid=7"));
  with_params["params"] = Json::array(
      {row("q", "a b&c"), row("id", "skipped"), row("off", "x", false), row("", "empty")});
  with_params["bodyContent"] = "ignored for GET";
  execute(backend, with_params);

  // DELETE, unlike GET, carries its body. The fragment stays on the client, so "/d#frag" arrives
  // as "/d?".
  Json del = request_json(server.url("/d#frag"), "DELETE");
  del["bodyContent"] = "gone";
  execute(backend, del);

  Json form = request_json(server.url("/f"), "POST");
  form["bodyType"] = "x-www-form-urlencoded";
  // Form encoding turns a space into "+" and "&" into "%26", so the two enabled rows become
  // a=1+2&b=x%26y.
  form["bodyParams"] = Json::array({row("a", "1 2"), row("b", "x&y"), row("c", "no", false)});
  execute(backend, form);

  // The indexes below match the order of the execute calls, since each one has its response before
  // the next starts. The size is asserted first because indexing past the end would be undefined.
  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target, "/s?userid=7&q=a+b%26c");
  EXPECT_EQ(sent[0].body, "");
  EXPECT_EQ(sent[1].target, "/d?");
  EXPECT_EQ(sent[1].body, "gone");
  EXPECT_EQ(sent[2].body, "a=1+2&b=x%26y");
  EXPECT_EQ(sent[2].header("content-type"), "application/x-www-form-urlencoded");
}

TEST(HttpRequest, AUrlAlwaysGoesOutWithAQuery) {
  struct Case {
    std::string path;
    std::vector<Json> params;
    std::string target;
  };
  const Case cases[] = {
      {"/json", {}, "/json?"},
      {"/json?", {}, "/json?"},
      {"/json?a=1", {}, "/json?a=1"},
      {"/json#frag", {}, "/json?"},
      {"/json?#frag", {}, "/json?"},
      {"/json", {row("off", "x", false), row("", "empty")}, "/json?"},
      {"/json", {row("q", "1")}, "/json?q=1"},
      {"/json?", {row("q", "1")}, "/json?q=1"},
  };
  // Each answer sets a cookie because the record notes the URL it came from. That makes the
  // client's final URL visible, fragment included, which the request target cannot show.
  TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {{"Set-Cookie", "a=1"}}, ""));
  });
  HeadlessBackend backend;
  for (const auto& c : cases) {
    Json request = request_json(server.url(c.path));
    request["params"] = c.params;
    auto response = execute(backend, request);
    // The server is shared by all cases, so the last request belongs to the current one.
    EXPECT_EQ(server.requests().back().target, c.target) << c.path;
    // The fragment goes back after the query: "/json#frag" has target "/json?", so the cookie's
    // URL must end in "/json?#frag".
    auto fragment = c.path.find('#');
    std::string sent_url =
        server.url(c.target) + (fragment == std::string::npos ? "" : c.path.substr(fragment));
    EXPECT_EQ(response["setCookies"][0]["url"], sent_url) << c.path;
  }
}

TEST(HttpRequest, AuthorizationFromAuthUnlessTheRequestHasOne) {
  TestServer server(answer_with("hello"));
  HeadlessBackend backend;
  Json bearer = request_json(server.url());
  bearer["auth"] = {{"type", "bearer"}, {"bearerToken", "tok"}};
  execute(backend, bearer);
  Json basic = request_json(server.url());
  // A null password counts as empty: "user:" in Base64 is dXNlcjo=.
  basic["auth"] = {{"type", "basic"}, {"basicUsername", "user"}, {"basicPassword", nullptr}};
  execute(backend, basic);
  // The copy keeps the bearer settings, so both sources compete. The header row wins, even with
  // its name in lower case.
  Json own = bearer;
  own["headers"] = Json::array({row("authorization", "Mine")});
  execute(backend, own);

  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(sent[1].header("authorization"), "Basic dXNlcjo=");
  EXPECT_EQ(sent[2].header("authorization"), "Mine");
}

TEST(HttpRequest, FailuresResolveWithTheErrorForm) {
  HeadlessBackend backend;
  // This server exists only to obtain a port on which nothing listens once it has stopped, so that
  // connecting is refused.
  TestServer closed([](const ReceivedRequest&, ServerConnection&) {});
  std::string closed_url = closed.url();
  closed.stop();

  struct Case {
    Json request;
    std::string error_prefix;
  };
  Json bad_method = request_json("http://127.0.0.1:9/", "GE T");
  // Two faults in one request: the URL is invalid too, but the file error is expected, which pins
  // that the certificate is read before the URL is checked.
  Json missing_cert = request_json("not a url");
  missing_cert["certificate"] = {{"path", "/nonexistent/cert.p12"}, {"password", nullptr}};
  Case cases[] = {
      {request_json("not a url"), "Invalid URL"},
      {request_json("ftp://127.0.0.1/"), "Invalid URL"},
      {bad_method, "Invalid Method"},
      {missing_cert, "File Error: No such file or directory"},
      {request_json(closed_url), "Failed to connect"},
  };
  for (const auto& c : cases) {
    auto response = execute(backend, c.request);
    EXPECT_EQ(response["status"], 0);
    EXPECT_EQ(response["statusText"], "Error");
    EXPECT_EQ(response["time"], 0);
    EXPECT_EQ(response["headers"], Json::object());
    EXPECT_EQ(response["body"], "");
    EXPECT_EQ(response["setCookies"], Json::array());
    // Only the start of the message is compared, as some messages continue with details.
    EXPECT_TRUE(response["error"].get<std::string>().starts_with(c.error_prefix))
        << response["error"];
  }
}

TEST(HttpRequest, ResponseHeadersAndBodyDecoding) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string expected_body;
    bool is_json;
  };
  // The declared charset is not applied: byte E9 is invalid as UTF-8 and becomes U+FFFD. A byte
  // order mark does decide the decoding and is removed. The UTF-16 strings need an explicit length
  // because they contain zero bytes.
  const Case cases[] = {
      {{{"Content-Type", "application/json; charset=utf-8"}}, "{}", "{}", true},
      {{{"Content-Type", "application/problem+json"}}, "{}", "{}", false},
      {{{"Content-Type", "text/plain; charset=ISO-8859-1"}}, "caf\xE9", "caf\xEF\xBF\xBD", false},
      {{}, "\xEF\xBB\xBFmark", "mark", false},
      {{}, std::string("\xFF\xFEh\0i\0", 6), "hi", false},
      {{}, std::string("\xFE\xFF\0h\0i", 6), "hi", false},
  };
  for (const auto& c : cases) {
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      connection.write(http_response(200, c.headers, c.body));
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["body"], c.expected_body);
    // The size counts bytes as received, before decoding: "mark" with its three-byte mark gives 7,
    // though the text has 4.
    EXPECT_EQ(response["size"], c.body.size());
    EXPECT_EQ(response["isJson"], c.is_json);
  }

  // Written by hand because http_response() has a fixed reason phrase, and this case needs its
  // own.
  TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(
        "HTTP/1.1 299 Custom\r\nVary: a\r\nVary: b\r\nContent-Type: text/\xC3\xA9vent-stream\r\n"
        "X-Tab: a\tb\r\nContent-Length: 2\r\n\r\nok");
  });
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 299);
  // The reason phrase "Custom" is not passed on.
  EXPECT_EQ(response["statusText"], "");
  // Of repeated headers the last value stays. A value with bytes outside ASCII drops its header
  // from the record.
  EXPECT_EQ(response["headers"]["vary"], "b");
  EXPECT_EQ(response["headers"]["x-tab"], "a\tb");
  EXPECT_FALSE(response["headers"].contains("content-type"));
  EXPECT_EQ(response["body"], "ok");
}

TEST(HttpRequest, CancelStopsARequestWaitingForTheHead) {
  TestServer server([](const ReceivedRequest&, ServerConnection& c) { c.wait_until_stopped(); });
  HeadlessBackend backend;
  // invoke() blocks until the request ends, so it runs on another thread while this one cancels.
  auto pending = std::async(std::launch::async, [&] {
    return backend.invoke("execute_http_request", Json{{"request", request_json(server.url())}});
  });
  // Cancelling must wait until the request is really under way. The deadline keeps a failure from
  // hanging the test.
  auto until = std::chrono::steady_clock::now() + 5s;
  while (server.requests().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  // Guarantees the lower bound checked on the time below: the request began before the server saw
  // it, so at least 50 ms pass.
  std::this_thread::sleep_for(50ms);
  auto cancelled = backend.invoke("cancel_http_request", Json{{"requestId", "r1"}});
  EXPECT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.json, "null");
  // get() alone would block for good if the cancel had no effect.
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  auto response = pending.get().value();
  EXPECT_EQ(response["status"], 0);
  EXPECT_EQ(response["statusText"], "Cancelled");
  EXPECT_EQ(response["error"], "Request was cancelled by user");
  EXPECT_GE(response["time"].get<int>(), 50);
  EXPECT_EQ(response["setCookies"], Json::array());

  // Cancelling an id that is not running succeeds and does nothing, so a caller may cancel late.
  auto unknown = backend.invoke("cancel_http_request", Json{{"requestId", "nobody"}});
  EXPECT_TRUE(unknown.ok);
  EXPECT_EQ(unknown.json, "null");
}

}  // namespace
}  // namespace quorvelin::testing
