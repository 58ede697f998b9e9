// HTTP/2 by ALPN against a local h2-only TLS server: the response record is the same as over
// HTTP/1.1, and event streams stream.

#include <gtest/gtest.h>

#include "h2_test_server.h"
#include "support/client_calls.h"
#include "support/test_pki.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

TEST(HttpTwo, NegotiatesH2AndReadsTheResponse) {
  // The server keeps only the raw pointer from context.get(), so the context is declared first and
  // outlives it.
  auto context = pki().server_context(Pki::ClientCheck::None, Pki::Alpn::OfferH2);
  H2TestServer server(
      [](const ReceivedRequest& request) {
        if (request.target.starts_with("/missing")) return H2Response{404, {}, {"gone"}};
        return H2Response{201,
                          {{"content-type", "application/json"},
                           {"x-custom", "one"},
                           {"set-cookie", "sid=1; Path=/"}},
                          {"{\"got\":", "\"" + request.body + "\"}"}};
      },
      context.get());
  HeadlessBackend backend;

  // The method is given in lower case and must arrive as "POST", and the bare "?" must survive in
  // the target.
  Json post = request_json(server.url("/items?"), "post");
  post["bodyContent"] = "payload";
  post["headers"] = Json::array({row("X-Mine", "1")});
  auto response = execute(backend, post);
  EXPECT_EQ(response["status"], 201) << response["error"];
  // HTTP/2 carries no reason phrase, so this text has to be derived from the status code.
  EXPECT_EQ(response["statusText"], "Created");
  EXPECT_EQ(response["headers"]["content-type"], "application/json");
  EXPECT_EQ(response["headers"]["x-custom"], "one");
  EXPECT_EQ(response["body"], "{\"got\":\"payload\"}");
  // The two body pieces together: 7 bytes for {"got": then 9 for the quoted payload and 1 for the
  // closing brace.
  EXPECT_EQ(response["size"], 17);
  EXPECT_EQ(response["isJson"], true);
  ASSERT_EQ(response["setCookies"].size(), 1u);
  EXPECT_EQ(response["setCookies"][0]["value"], "sid=1; Path=/");

  auto missing = execute(backend, request_json(server.url("/missing")));
  EXPECT_EQ(missing["status"], 404);
  EXPECT_EQ(missing["statusText"], "Not Found");
  EXPECT_EQ(missing["body"], "gone");

  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].target, "/items?");
  EXPECT_EQ(sent[0].body, "payload");
  EXPECT_EQ(sent[0].header("x-mine"), "1");
  // libcurl can add these fields to a request by itself; the record names none of them, so none
  // may be sent.
  for (const char* absent : {"accept", "expect", "content-type"})
    EXPECT_FALSE(sent[0].has_header(absent)) << absent;
}

TEST(HttpTwo, EventStreamsStreamOverH2) {
  auto context = pki().server_context(Pki::ClientCheck::None, Pki::Alpn::OfferH2);
  H2TestServer server(
      [](const ReceivedRequest&) {
        // The "€" is split over two pieces sent 50 ms apart, so the client has to hold its first
        // two bytes until the third arrives.
        return H2Response{
            200, {{"content-type", "text/event-stream"}}, {"data: a\xE2\x82", "\xAC\n\n"}, 50ms};
      },
      context.get());
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200) << response["error"];
  EXPECT_EQ(response["body"], "data: a\xE2\x82\xAC\n\n");
  // Counted in bytes: 7 for "data: a", 3 for "€" and 2 for the newlines.
  EXPECT_EQ(response["size"], 12);
  EXPECT_EQ(response["error"], nullptr);
  std::string joined;
  for (const auto& event : backend.events()) joined += event.value()["chunk"].get<std::string>();
  EXPECT_EQ(joined, response["body"]);
  // One event for each piece, so the text was neither gathered up until the end nor split further.
  EXPECT_EQ(backend.events().size(), 2u);
}

}  // namespace
}  // namespace quorvelin::testing
