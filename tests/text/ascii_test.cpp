/*
 * Checks the byte-level text helpers with literal inputs and expected outputs: ASCII case mapping,
 * HTTP token recognition, hex digits, percent escapes and status phrases. The tests share no
 * state, and the appending helpers write into a string that starts empty, so each result shows
 * exactly what was added.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

#include "text/percent.h"
#include "text/status_phrase.h"

namespace quorvelin::text {
namespace {

TEST(Ascii, CaseMappingLeavesNonAsciiBytesAlone) {
  EXPECT_EQ(ascii_lower("Content-TYPE \xC3\x84"), "content-type \xC3\x84");
  EXPECT_EQ(ascii_upper("get \xC3\xA4"), "GET \xC3\xA4");
  EXPECT_TRUE(equals_ignoring_ascii_case("Set-Cookie", "set-cookie"));
  EXPECT_FALSE(equals_ignoring_ascii_case("Set-Cookie", "set-cookies"));
  // The two letters differ only in bit 0x20 of their last byte (0x84 and 0xA4), the same bit that
  // separates ASCII cases, so folding that bit without checking for a letter would make them
  // equal.
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x84", "\xC3\xA4"));
}

TEST(Ascii, HttpTokens) {
  for (std::string_view token : {"GET", "x-custom_header", "!#$%&'*+-.^_`|~09azAZ"})
    EXPECT_TRUE(is_http_token(token)) << token;
  // A NUL byte, a space, a separator and a non-ASCII byte each end a token.
  for (std::string_view not_token :
       {std::string_view(""), std::string_view("a\0b", 3), std::string_view("a b"),
        std::string_view("a:b"), std::string_view("caf\xC3\xA9")})
    EXPECT_FALSE(is_http_token(not_token)) << not_token;
}

TEST(Ascii, HexDigits) {
  std::string out;
  // The explicit length keeps the leading NUL; a view built from the pointer alone would be empty.
  append_lower_hex(out, std::string_view("\x00\x7f\xff", 3));
  EXPECT_EQ(out, "007fff");
  EXPECT_EQ(hex_digit_value('b'), 11);
  EXPECT_EQ(hex_digit_value('F'), 15);
  EXPECT_EQ(hex_digit_value('g'), -1);
}

TEST(Percent, DecodesWellFormedEscapesOnly) {
  struct Case {
    std::string_view encoded, decoded;
  } cases[] = {
      {"a%20b", "a b"}, {"%41%4a%4A", "AJJ"},         {"%", "%"}, {"%4", "%4"}, {"%zz1", "%zz1"},
      {"a+b", "a+b"},   {"%e2%82%ac", "\xE2\x82\xAC"}};
  for (const Case& c : cases) EXPECT_EQ(percent_decode(c.encoded), c.decoded) << c.encoded;
  std::string out;
  append_percent_encoded(out, 0xAB);
  EXPECT_EQ(out, "%AB");
}

TEST(StatusPhrase, RegisteredAndProxyVariantsDifferOnlyAt203) {
  EXPECT_EQ(status_phrase(203), "Non-Authoritative Information");
  EXPECT_EQ(status_phrase(203, StatusPhrases::proxy_capture), "Non Authoritative Information");
  for (unsigned code = 100; code < 600; ++code) {
    if (code == 203) continue;
    EXPECT_EQ(status_phrase(code), status_phrase(code, StatusPhrases::proxy_capture)) << code;
  }
  EXPECT_EQ(status_phrase(404), "Not Found");
  EXPECT_EQ(status_phrase(299), "");
}

}  // namespace
}  // namespace quorvelin::text
