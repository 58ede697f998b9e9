// The response record written as the body's bytes arrive is the record written whole, wherever
// the bytes happen to be cut.

#include <gtest/gtest.h>

#include "http/response_record.h"

namespace quorvelin::http {
namespace {

TEST(ResponseText, PieceByPieceEqualsTheWholeRecord) {
  struct Case {
    std::string received;
    std::string text;  // the body as the user sees it
  };
  const Case cases[] = {
      {"", ""},
      {"plain \"quoted\" \\ line\nbreak\x01", "plain \"quoted\" \\ line\nbreak\x01"},
      {"a\xE2\x82\xAC\xF0\x9F\x98\x80z", "a\xE2\x82\xAC\xF0\x9F\x98\x80z"},
      {"\xEF\xBB\xBFmark", "mark"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD"},
      {std::string("\xFF\xFE=\xD8\x00\xDE!\0", 8), "\xF0\x9F\x98\x80!"},
  };
  HttpResponse response;
  response.status = 200;
  response.statusText = "OK";
  // A header that looks like the body member must not be taken for it.
  response.headers = {{"body", ""}, {"x", "},\"body\":\""}};
  response.setCookies = {{"http://h/", "a=b"}};
  for (const auto& c : cases) {
    HttpResponse whole = response;
    whole.body = c.text;
    for (std::size_t step : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(64)}) {
      ResponseRecordText text(std::size_t(1) << 20);
      text.expect(c.received.size());
      for (std::size_t at = 0; at < c.received.size(); at += step)
        text.add_body(std::string_view(c.received).substr(at, step));
      EXPECT_EQ(text.finish(response), http_response_to_json(whole))
          << c.received << " in pieces of " << step;
    }
  }
}

// The bound is on the record's text: a byte written as "\u0001" counts six.
TEST(ResponseText, TextPastTheLimitIsCutAndNothingFollows) {
  ResponseRecordText text(12);
  EXPECT_TRUE(text.add_body("ab"));
  EXPECT_TRUE(text.add_body("\x01"));                // 8 bytes of text so far
  EXPECT_FALSE(text.add_body("d\xE2\x82\xAC\x01"));  // keeps what fits: d and the euro sign
  EXPECT_TRUE(text.cut());
  EXPECT_FALSE(text.add_body("c"));  // would fit, but the body is already cut
  HttpResponse response;
  HttpResponse whole = response;
  whole.body =
      "ab\x01"
      "d\xE2\x82\xAC";
  EXPECT_EQ(text.finish(response), http_response_to_json(whole));
}

}  // namespace
}  // namespace quorvelin::http
