// Calls of the HTTP client from a page on the real socket: each answer exact and for its own call,
// and a page that leaves mid-request leaves the next page whole.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "page_socket_server.h"
#include "reading_page.h"
#include "support/client_calls.h"
#include "support/headless_backend.h"
#include "support/test_server.h"

namespace quorvelin {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessBackend;
using testing::PageSocketServer;
using testing::ReadingPage;

Json call_args(const std::string& url, const std::string& id) {
  return {{"request", testing::request_json(url, "GET", id)}};
}

// Answers each request with its own target, after `delay`.
testing::Handler echo_target(std::chrono::milliseconds delay = 0ms) {
  return [delay](const testing::ReceivedRequest& request, testing::ServerConnection& connection) {
    std::this_thread::sleep_for(delay);
    connection.write(testing::http_response(200, {{"Content-Type", "text/plain"}}, request.target));
  };
}

// Sent one after the other and side by side, every call gets its own answer, exactly once.
TEST(PageCalls, EachRequestGetsItsOwnAnswerExactlyOnce) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  testing::TestServer http(echo_target());
  ReadingPage page(server.port(), server.secret());
  ASSERT_TRUE(page.admitted());

  for (int n = 0; n < 20; ++n) {
    const std::string target = "/one/" + std::to_string(n) + "?";
    const int id = page.call("execute_http_request", call_args(http.url(target), "s"));
    auto answer = page.answer(id, 10s);
    ASSERT_TRUE(answer) << n;
    EXPECT_EQ((*answer)["ok"]["status"], 200);
    EXPECT_EQ((*answer)["ok"]["body"], target);
  }

  std::vector<std::pair<int, std::string>> calls;
  for (int n = 0; n < 30; ++n) {
    const std::string target = "/many/" + std::to_string(n) + "?";
    calls.emplace_back(
        page.call("execute_http_request", call_args(http.url(target), std::to_string(n))), target);
  }
  for (const auto& [id, target] : calls) {
    auto answer = page.answer(id, 10s);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ((*answer)["ok"]["body"], target);
  }
  page.visit([&](const std::vector<std::string>& frames) {
    for (const auto& [id, target] : calls)
      EXPECT_EQ(testing::answers_with_id(frames, id).size(), 1u) << target;
  });
}

// A page that goes while its requests run hears nothing more; the page after it gets every one
// of its own answers, and none of the one before.
TEST(PageCalls, APageThatLeavesMidRequestLeavesTheNextWhole) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell());
  testing::TestServer slow(echo_target(300ms));
  testing::TestServer quick(echo_target());
  {
    ReadingPage gone(server.port(), server.secret());
    ASSERT_TRUE(gone.admitted());
    for (int n = 0; n < 5; ++n)
      gone.call("execute_http_request", call_args(slow.url("/gone?"), "g" + std::to_string(n)));
  }
  ReadingPage page(server.port(), server.secret());
  ASSERT_TRUE(page.admitted());
  std::vector<int> ids;
  for (int n = 0; n < 10; ++n)
    ids.push_back(
        page.call("execute_http_request", call_args(quick.url("/next?"), std::to_string(n))));
  for (int id : ids) {
    auto answer = page.answer(id, 10s);
    ASSERT_TRUE(answer) << id;
    EXPECT_EQ((*answer)["ok"]["body"], "/next?");
  }
  // Past the slow server's delay the requests of the page that left have ended too.
  std::this_thread::sleep_for(500ms);
  page.visit([](const std::vector<std::string>& frames) {
    for (const auto& frame : frames) EXPECT_EQ(frame.find("/gone"), std::string::npos) << frame;
  });
  EXPECT_FALSE(page.closed());
}

}  // namespace
}  // namespace quorvelin
