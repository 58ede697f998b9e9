// Requests that follow one another on one back end, which keeps curl's handles from one transfer
// for the next: each request goes out exactly as its own record says, whatever came before it.

#include <gtest/gtest.h>

#include <future>
#include <iterator>
#include <vector>

#include "support/client_calls.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// "/wait" never answers, "/slow" answers after a moment, "/r" redirects to "/plain" with a
// cookie; anything else answers "ok".
void serve(const ReceivedRequest& request, ServerConnection& connection) {
  // Every URL goes out with a query, empty when the request has none.
  const std::string_view path =
      std::string_view(request.target).substr(0, request.target.find('?'));
  if (path == "/wait") return connection.wait_until_stopped();
  if (path == "/slow") std::this_thread::sleep_for(150ms);
  if (path == "/r")
    return connection.write(
        http_response(302, {{"Location", "/plain"}, {"Set-Cookie", "jar=1"}}, ""));
  connection.write(http_response(200, {{"Content-Type", "text/plain"}}, "ok"));
}

// The answer to a plain GET, without its time, which differs between calls.
Json without_time(Json response) {
  response.erase("time");
  return response;
}

void wait_for_requests(const TestServer& server, std::size_t count) {
  auto until = std::chrono::steady_clock::now() + 5s;
  while (server.requests().size() < count && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(2ms);
}

TEST(HandleReuse, NothingOfARequestReachesTheNext) {
  TestServer server(serve);
  // What each follower sends and gets from a handle no request has used before.
  const Json followers[] = {request_json(server.url("/plain")),
                            request_json(server.url("/plain"), "DELETE"),
                            request_json(server.url("/plain"), "POST")};
  std::vector<Json> first_answers;
  std::vector<std::string> first_heads;
  for (const auto& follower : followers) {
    HeadlessBackend fresh;
    first_answers.push_back(without_time(execute(fresh, follower)));
    first_heads.push_back(server.requests().back().head);
  }

  HeadlessBackend backend;
  Json everything = request_json(server.url("/all"), "POST");
  everything["headers"] =
      Json::array({row("X-Secret", "1"), row("Content-Type", "text/x"), row("Cookie", "own=1")});
  everything["bodyContent"] = "payload";
  everything["auth"] = {{"type", "bearer"}, {"bearerToken", "tok"}};
  Json basic = request_json(server.url("/basic"), "PUT");
  basic["auth"] = {{"type", "basic"}, {"basicUsername", "u"}, {"basicPassword", "p"}};
  basic["bodyContent"] = "put body";
  Json custom = request_json(server.url("/custom"), "PURGE");
  custom["bodyContent"] = "purge body";
  Json form = request_json(server.url("/form"), "POST");
  form["bodyType"] = "form-data";
  form["bodyParams"] = Json::array({row("field", "value")});
  Json deleted = request_json(server.url("/gone"), "DELETE");
  deleted["bodyContent"] = "delete body";
  const Json before[] = {
      everything,
      basic,
      custom,
      form,
      deleted,
      request_json("http://user:pw@" + server.url("/credentials").substr(7)),
      request_json(server.url("/head"), "HEAD"),
      request_json(server.url("/r")),
  };
  for (const auto& earlier : before) {
    for (std::size_t f = 0; f < std::size(followers); ++f) {
      execute(backend, earlier);
      std::size_t sent = server.requests().size();
      EXPECT_EQ(without_time(execute(backend, followers[f])), first_answers[f]) << earlier["url"];
      ASSERT_EQ(server.requests().size(), sent + 1);
      const auto after = server.requests().back();
      EXPECT_EQ(after.head, first_heads[f])
          << followers[f]["method"] << " after " << earlier["method"] << " " << earlier["url"];
      EXPECT_EQ(after.body, "");
    }
  }
}

TEST(HandleReuse, ACancelledRequestLeavesTheNextWhole) {
  TestServer server(serve);
  HeadlessBackend backend;
  const Json plain = request_json(server.url("/plain"));
  const Json first_answer = without_time(execute(backend, plain));

  auto pending = std::async(std::launch::async, [&] {
    return backend.invoke("execute_http_request",
                          Json{{"request", request_json(server.url("/wait"), "GET", "w")}});
  });
  wait_for_requests(server, 2);
  backend.invoke("cancel_http_request", Json{{"requestId", "w"}});
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(pending.get().value()["statusText"], "Cancelled");

  // The next transfers see no trace of the one dropped half-way, nor of its timers.
  auto slow = execute(backend, request_json(server.url("/slow")));
  EXPECT_EQ(slow["body"], "ok");
  EXPECT_GE(slow["time"].get<int>(), 150);
  EXPECT_EQ(without_time(execute(backend, plain)), first_answer);
  EXPECT_EQ(server.requests().back().head, server.requests().at(0).head);
}

}  // namespace
}  // namespace quorvelin::testing
