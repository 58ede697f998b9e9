/*
 * Compares the white space test with ICU's property for every code point, then checks trimming on
 * a table of well-formed and malformed UTF-8. The first test fixes which characters count, the
 * second where trimming stops at either end.
 */
#include "text/white_space.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace quorvelin::text {
namespace {

TEST(WhiteSpace, IsExactlyUnicodesWhiteSpaceProperty) {
  // Stops at the first mismatch, so a wrong range does not print a failure for each of its
  // characters.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(is_white_space(static_cast<char32_t>(c)), u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))
        << "U+" << std::hex << c;
}

TEST(WhiteSpace, TrimsBothEndsOnlyAndStopsAtBytesThatAreNoCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  };
  // Some literals are split because a hex escape takes in all the hex digits that follow: \xA0
  // written directly before the letter a would be read as one longer escape.
  const Case cases[] = {
      {"empty", "", ""},
      {"only white space", " \t\u3000\u00A0\r\n", ""},
      {"ASCII white space", " \t\n\v\f\r a  b \r\n", "a  b"},
      {"no-break and ideographic spaces", "\u00A0a\u3000", "a"},
      {"next line and line separator", "\u0085x\u2028", "x"},
      {"ogham, hair, medium mathematical and narrow spaces", "\u1680\u200Ay\u205F\u202F", "y"},
      {"zero width space and byte order mark are no white space", "\u200Bz\uFEFF", "\u200Bz\uFEFF"},
      {"nor the C0 separators or the Mongolian vowel separator", "\x1Cq\x1F\u180E",
       "\x1Cq\x1F\u180E"},
      {"a stray continuation byte stops trimming", " \x80 a \x80 ", "\x80 a \x80"},
      {"a truncated ideographic space stays", "a \xE3\x80", "a \xE3\x80"},
      {"overlong forms of spaces stay",
       "\xC0\xA0"
       "a\xE0\x82\xA0",
       "\xC0\xA0"
       "a\xE0\x82\xA0"},
      {"a space after a stray continuation byte goes", "a\x80\xC2\xA0", "a\x80"},
      {"a run of continuation bytes is read as none", "a\x80\x80\x80\x80\x80",
       "a\x80\x80\x80\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.name;
}

}  // namespace
}  // namespace quorvelin::text
