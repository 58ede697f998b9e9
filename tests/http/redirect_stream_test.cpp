// Redirects with their cookies, and event-stream responses, through the back end.

#include <gtest/gtest.h>

#include <future>

#include "support/client_calls.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// "/r/<status>" redirects to "/end" with that status; "/end" answers 200.
void redirect_once(const ReceivedRequest& request, ServerConnection& connection) {
  if (request.target.starts_with("/r/")) {
    // The client adds "?" to a URL without a query, so the target is "/r/301?". atoi stops at the
    // "?" and yields 301.
    int status = std::atoi(request.target.c_str() + 3);
    connection.write(http_response(status, {{"Location", "/end"}}, ""));
  } else {
    connection.write(http_response(200, {}, "done"));
  }
}

// Each case makes two requests, the original and the one after the redirect, and checks the
// second. The Content-Type row travels with the body: when the method turns into GET, both are
// dropped.
TEST(HttpRedirect, StatusAndMethodDecideTheNextMethodAndBody) {
  struct Case {
    int status;
    std::string method;
    std::string next_method;
    bool keeps_body;
  };
  // 303 turns even PUT into GET, while 301 and 302 do so only for POST. 307 and 308 keep method
  // and body.
  const Case cases[] = {
      {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "PUT", "GET", false},
      {301, "PUT", "PUT", true},   {307, "POST", "POST", true}, {308, "POST", "POST", true},
      {301, "post", "POST", true},  // only the exact text POST turns into GET
  };
  TestServer server(redirect_once);
  HeadlessBackend backend;
  for (const auto& c : cases) {
    Json request = request_json(server.url("/r/" + std::to_string(c.status)), c.method);
    request["bodyContent"] = "data";
    request["headers"] = Json::array({row("Content-Type", "text/x"), row("X-Own", "1")});
    auto response = execute(backend, request);
    EXPECT_EQ(response["status"], 200);
    // The newest request is the one that followed the redirect. Its target has no "?", so the
    // Location is used as it stands, unlike the URL the user typed.
    auto hop = server.requests().back();
    EXPECT_EQ(hop.target, "/end") << c.status;
    EXPECT_EQ(hop.method, c.next_method) << c.status << c.method;
    EXPECT_EQ(hop.body, c.keeps_body ? "data" : "") << c.status << c.method;
    // header() returns an empty string for a missing header, so one comparison serves both
    // outcomes.
    EXPECT_EQ(hop.header("content-type"), c.keeps_body ? "text/x" : "") << c.status;
    // Other headers set by the user are not repeated after a redirect, even on the same server.
    EXPECT_FALSE(hop.has_header("x-own"));
  }
}

TEST(HttpRedirect, LimitsAndUnusableLocations) {
  // Each path stands for one way in which a redirect cannot be completed; the last branch answers
  // anything else.
  TestServer server([](const ReceivedRequest& request, ServerConnection& connection) {
    if (request.target.starts_with("/loop"))
      connection.write(http_response(302, {{"Location", "/loop"}}, ""));
    else if (request.target.starts_with("/none"))
      connection.write(http_response(302, {}, "no location"));
    else if (request.target.starts_with("/bad"))
      connection.write(http_response(302, {{"Location", "/caf\xC3\xA9"}}, "bad"));
    else if (request.target.starts_with("/ftp"))
      connection.write(http_response(302, {{"Location", "ftp://127.0.0.1/x"}}, ""));
    else
      connection.write(http_response(200, {}, ""));
  });
  HeadlessBackend backend;

  auto looped = execute(backend, request_json(server.url("/loop")));
  EXPECT_EQ(looped["status"], 302);
  // The first request plus 20 followed redirects. After that the client gives up without an error
  // and hands back the last 302.
  EXPECT_EQ(server.requests().size(), 21u);

  Json off = request_json(server.url("/loop"));
  // With following switched off, exactly one more request is made, taking the shared server's
  // count from 21 to 22.
  off["followRedirects"] = false;
  auto not_followed = execute(backend, off);
  EXPECT_EQ(not_followed["status"], 302);
  EXPECT_EQ(not_followed["headers"]["location"], "/loop");
  EXPECT_EQ(server.requests().size(), 22u);

  // A 302 with no Location, or with one holding bytes outside ASCII, is treated as the final
  // response, so its own body comes back.
  EXPECT_EQ(execute(backend, request_json(server.url("/none")))["body"], "no location");
  EXPECT_EQ(execute(backend, request_json(server.url("/bad")))["body"], "bad");
  // This Location can be read but has a scheme the client refuses. That gives the error form
  // rather than the 302.
  auto other_scheme = execute(backend, request_json(server.url("/ftp")));
  EXPECT_EQ(other_scheme["status"], 0);
  EXPECT_EQ(other_scheme["error"], "Invalid URL");
}

TEST(HttpRedirect, CookiesTravelOnlyToTheHostThatSetThem) {
  TestServer other([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {}, "other"));
  });
  std::string other_url = "http://localhost:" + std::to_string(other.port()) + "/there";
  TestServer server([&](const ReceivedRequest& request, ServerConnection& connection) {
    if (request.target.starts_with("/first"))
      connection.write(http_response(302,
                                     {{"Set-Cookie", "sid=abc; Path=/; HttpOnly"},
                                      {"Set-Cookie", "flag; Secure"},
                                      {"Set-Cookie", " spaced = v "},
                                      {"Location", "/second"}},
                                     ""));
    else if (request.target.starts_with("/second"))
      connection.write(http_response(302, {{"Location", other_url}}, ""));
    else
      connection.write(http_response(200, {}, ""));
  });
  HeadlessBackend backend;
  Json request = request_json(server.url("/first"));
  // The user's own Cookie header has to be merged with the cookies collected on the way.
  request["headers"] = Json::array({row("Cookie", "mine=1")});
  auto response = execute(backend, request);
  EXPECT_EQ(response["body"], "other");
  // All three are reported, including the one that is not sent on, and with the text the server
  // wrote.
  ASSERT_EQ(response["setCookies"].size(), 3u);
  // The URL is that of the hop that set the cookie, not of the final response.
  EXPECT_EQ(response["setCookies"][0]["url"], server.url("/first?"));
  EXPECT_EQ(response["setCookies"][0]["value"], "sid=abc; Path=/; HttpOnly");
  EXPECT_EQ(response["setCookies"][1]["value"], "flag; Secure");

  auto hops = server.requests();
  ASSERT_EQ(hops.size(), 2u);
  EXPECT_EQ(hops[0].header("cookie"), "mine=1");
  // The user's cookie comes first, then the received ones as bare name=value pairs without their
  // attributes. The spaces around "spaced" and "v" are trimmed, and "flag; Secure" is not sent.
  EXPECT_EQ(hops[1].header("cookie"), "mine=1; sid=abc; spaced=v");
  ASSERT_EQ(other.requests().size(), 1u);
  // On the other host even the cookie the user typed is withheld.
  EXPECT_FALSE(other.requests()[0].has_header("cookie"));
}

// The chain is /first, then /second on the same server, then a server on another port. Credentials
// may appear on the first request only.
TEST(HttpRedirect, CredentialsInTheUrlGoToTheFirstHopOnly) {
  TestServer other([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {}, "other"));
  });
  const std::string other_url = "http://127.0.0.1:" + std::to_string(other.port()) + "/there";
  TestServer server([&](const ReceivedRequest& request, ServerConnection& connection) {
    if (request.target.starts_with("/first"))
      connection.write(http_response(302, {{"Location", "/second"}}, ""));
    else
      connection.write(http_response(307, {{"Location", other_url}}, ""));
  });
  HeadlessBackend backend;
  std::string url = server.url("/first");
  url.insert(url.find("//") + 2, "user:pass@");
  auto response = execute(backend, request_json(url));
  EXPECT_EQ(response["body"], "other");

  auto hops = server.requests();
  ASSERT_EQ(hops.size(), 2u);
  EXPECT_EQ(hops[0].header("authorization"), "Basic dXNlcjpwYXNz");
  // Even a redirect within the same server loses the credentials. A value that slipped through is
  // printed.
  EXPECT_FALSE(hops[1].has_header("authorization")) << hops[1].header("authorization");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_FALSE(other.requests()[0].has_header("authorization"));
}

// The mixed case and the charset parameter check that the type is recognised regardless of either.
// Callers follow this with chunks, and with "0\r\n\r\n" when the stream is to end properly.
std::string stream_head() {
  return "HTTP/1.1 200 OK\r\nContent-Type: Text/Event-Stream; charset=utf-8\r\n"
         "Transfer-Encoding: chunked\r\n\r\n";
}
TEST(HttpEventStream, PiecesArriveAsEventsWithSplitCharactersCompleted) {
  TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(stream_head());
    connection.write(http_chunk("data: a\xE2\x82"));  // "€" split across two writes
    // The pause makes it likely that the client reads the two halves of the character separately.
    std::this_thread::sleep_for(50ms);
    connection.write(http_chunk("\xAC\n\n"));
    std::this_thread::sleep_for(50ms);
    connection.write("0\r\n\r\n");
  });
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["body"], "data: a\xE2\x82\xAC\n\n");
  // Seven bytes for "data: a", three for the euro sign and two line breaks.
  EXPECT_EQ(response["size"], 12);
  EXPECT_EQ(response["isJson"], false);
  EXPECT_EQ(response["error"], nullptr);
  std::string joined;
  for (const auto& event : backend.events()) {
    ASSERT_EQ(event.name, "http-stream-chunk");
    EXPECT_EQ(event.value()["requestId"], "r1");
    std::string piece = event.value()["chunk"];
    // A replacement character here would mean that the first half was decoded alone instead of
    // being held back.
    EXPECT_EQ(piece.find("\xEF\xBF\xBD"), std::string::npos);
    joined += piece;
  }
  EXPECT_EQ(joined, response["body"]);
  // Only a minimum is checked, since the network may cut the data into more pieces.
  EXPECT_GE(backend.events().size(), 2u);
}

TEST(HttpEventStream, ABrokenStreamKeepsWhatArrived) {
  TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(stream_head());
    connection.write(http_chunk("one "));
    std::this_thread::sleep_for(30ms);
    connection.write(http_chunk("two"));
    // A reset can discard data the client has not read yet, so the chunks get time to arrive.
    std::this_thread::sleep_for(30ms);
    connection.abort();
  });
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["headers"]["content-type"], "Text/Event-Stream; charset=utf-8");
  EXPECT_EQ(response["body"], "one two");
  EXPECT_EQ(response["size"], 7);
  // Once the head has arrived, a failure keeps status, headers and partial body, and only the
  // error field tells of it.
  EXPECT_TRUE(response["error"].get<std::string>().starts_with("Stream interrupted: "));
}

TEST(HttpEventStream, EmptyStreamAndCancelMidStream) {
  {
    TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
      // A proper end with no data: the result is a normal empty response, and no event is sent.
      connection.write(stream_head() + "0\r\n\r\n");
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["body"], "");
    EXPECT_EQ(response["size"], 0);
    EXPECT_EQ(response["error"], nullptr);
    EXPECT_TRUE(backend.events().empty());
  }
  TestServer server([](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(stream_head() + http_chunk("first"));
    connection.wait_until_stopped();
  });
  HeadlessBackend backend;
  auto pending = std::async(std::launch::async, [&] {
    return backend.invoke("execute_http_request", Json{{"request", request_json(server.url())}});
  });
  // Waiting for the event proves that the stream has begun before the cancel is sent.
  ASSERT_TRUE(backend.wait_event("http-stream-chunk", 5s));
  backend.invoke("cancel_http_request", Json{{"requestId", "r1"}});
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  auto response = pending.get().value();
  EXPECT_EQ(response["statusText"], "Cancelled");
  // Unlike a broken stream, a cancelled one drops the text from its record, though "first" was
  // already delivered as an event.
  EXPECT_EQ(response["body"], "");
  EXPECT_EQ(backend.events().size(), 1u);
}

TEST(HttpCancel, ASecondRequestUnderTheSameIdTakesOver) {
  TestServer slow([](const ReceivedRequest&, ServerConnection& c) { c.wait_until_stopped(); });
  HeadlessBackend backend;
  // Both calls use the same request id, which is what makes the second displace the first.
  auto start = [&] {
    return std::async(std::launch::async, [&] {
      return backend.invoke("execute_http_request", Json{{"request", request_json(slow.url())}});
    });
  };
  auto first = start();
  auto until = std::chrono::steady_clock::now() + 5s;
  // The first request must have reached the server before the second starts, or it would be
  // unclear which one takes over.
  while (slow.requests().size() < 1 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  auto second = start();
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.get().value()["statusText"], "Cancelled");
  // The second must still be running: the end of the first may not take it down as well.
  EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
  while (slow.requests().size() < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  // This also checks that the first request, on finishing, left the id registered for the second.
  // Otherwise the cancel would find nothing and the wait below would time out.
  backend.invoke("cancel_http_request", Json{{"requestId", "r1"}});
  ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(second.get().value()["statusText"], "Cancelled");
}

}  // namespace
}  // namespace quorvelin::testing
