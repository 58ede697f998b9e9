// Every response body has a bound: past it the record keeps the body's start and says so,
// whatever the bytes escape to, and the call answers instead of taking the program down.

#include <gtest/gtest.h>

#include "http/cancel_map.h"
#include "support/client_calls.h"

namespace quorvelin::testing {
namespace {

constexpr std::size_t kLimit = 64u << 10;

TEST(HttpBodyBound, ABodyPastTheBoundKeepsItsStartWithTheError) {
  // Control bytes are written six times their size in the record: the bound is on that text.
  const std::string control(4u << 20, '\x01');
  const std::string plain(4u << 20, 'a');
  struct Case {
    std::string name;
    const std::string* body;
    std::string framing;  // "length", "chunked" or "stream"
  };
  const std::vector<Case> cases = {
      {"control bytes with a length", &control, "length"},
      {"plain bytes with a length", &plain, "length"},
      {"control bytes chunked", &control, "chunked"},
      {"control bytes as an event stream", &control, "stream"},
  };
  for (const Case& c : cases) {
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      if (c.framing == "length") return connection.write(http_response(200, {}, *c.body));
      connection.write(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n") +
                       (c.framing == "stream" ? "Content-Type: text/event-stream\r\n" : "") +
                       "\r\n");
      for (std::size_t at = 0; at < c.body->size(); at += 16u << 10)
        connection.write(http_chunk(std::string_view(*c.body).substr(at, 16u << 10)));
      connection.write("0\r\n\r\n");
    });
    HeadlessBackend backend;
    backend.app().shared_state<http::HttpCancelMap>()->decoded_body_limits.largest = kLimit;
    Json response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["status"], 200) << c.name;
    EXPECT_EQ(response["error"], "Response body too large: only its first 64 KiB were kept")
        << c.name;
    const std::string body = response["body"];
    EXPECT_FALSE(body.empty()) << c.name;
    EXPECT_EQ(body, c.body->substr(0, body.size())) << c.name << ": not the body's start";
    const std::size_t escaped = c.body == &control ? body.size() * 6 : body.size();
    EXPECT_LE(escaped, kLimit) << c.name;
    EXPECT_GT(escaped, kLimit / 2) << c.name << ": far less was kept than fits";
  }
}

TEST(HttpBodyBound, ABodyWithinTheBoundIsWhole) {
  const std::string body(kLimit / 6, '\x01');
  TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {}, body));
  });
  HeadlessBackend backend;
  backend.app().shared_state<http::HttpCancelMap>()->decoded_body_limits.largest = kLimit;
  Json response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["error"], nullptr);
  EXPECT_EQ(response["body"], body);
  EXPECT_EQ(response["size"], body.size());
}

}  // namespace
}  // namespace quorvelin::testing
