#include "json/writer.h"

#include <gtest/gtest.h>

namespace quorvelin::json {
namespace {

std::string as_json_string(std::string_view text) {
  std::string out;
  append_string(out, text);
  return out;
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlCharacters) {
  struct Case {
    std::string input;
    std::string written;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"/ and \x7f stay", "\"/ and \x7f stay\""},
      {"ção ✓ 😀", "\"ção ✓ 😀\""},
  };
  for (const auto& c : cases) EXPECT_EQ(as_json_string(c.input), c.written) << c.input;
}

// Plain text is passed over eight bytes at a time: a byte that needs care is met wherever it
// lies in its eight, also with another one right behind it.
TEST(JsonWriter, EscapesAreFoundAtEveryPlaceInAWord) {
  const std::pair<std::string, std::string> specials[] = {
      {"\"", R"(\")"},           {"\\", R"(\\)"}, {"\n", R"(\n)"},          {"\x01", R"(\u0001)"},
      {"\x1f\"", R"(\u001f\")"}, {"é", "é"},      {"\xff", "\xEF\xBF\xBD"}, {"\x7f", "\x7f"}};
  for (const auto& [special, escaped] : specials) {
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string input = std::string(at, 'a') + special + "b\"" + std::string(at % 9, 'c');
      const std::string written =
          "\"" + std::string(at, 'a') + escaped + "b\\\"" + std::string(at % 9, 'c') + "\"";
      EXPECT_EQ(as_json_string(input), written) << "at " << at;
    }
  }
}

// A short text is first looked over whole for needing no escape: a byte that needs care is
// still met as the last one, after the words, at every length on both sides of that bound.
TEST(JsonWriter, ALastByteThatNeedsCareIsEscapedAtEveryLength) {
  const std::pair<std::string, std::string> specials[] = {
      {"\"", R"(\")"}, {"\\", R"(\\)"}, {"\x1f", R"(\u001f)"}, {"\xff", "\xEF\xBF\xBD"}};
  for (const auto& [special, escaped] : specials)
    for (std::size_t length = 0; length < 80; ++length)
      EXPECT_EQ(as_json_string(std::string(length, 'a') + special),
                "\"" + std::string(length, 'a') + escaped + "\"")
          << "after " << length << " bytes";
}

TEST(JsonWriter, InvalidUtf8IsWrittenWithReplacementCharacters) {
  struct Case {
    std::string input;
    std::string written;
  };
  const Case cases[] = {
      {"a\xff"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      // A truncated sequence is one replacement; the byte after it is kept.
      {"\xe2\x82z", "\"\xEF\xBF\xBDz\""},
      // Surrogates and overlong forms are ill-formed byte by byte.
      {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xc0\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"end\xf0\x9f\x98", "\"end\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(as_json_string(c.input), c.written);
}

// A long text is written into room measured for it: escapes and replacements past its length
// never make the string move (and, meanwhile, be held twice), and the measure is exact.
TEST(JsonWriter, ALongTextIsWrittenIntoRoomMeasuredForIt) {
  const std::string piece = std::string(1000, 'x') + "\"\\\n\x01\xff ção";
  std::string text;
  while (text.size() < 1000000) text += piece;
  const std::size_t pieces = text.size() / piece.size();
  std::string short_form = as_json_string(piece);
  const std::size_t piece_contents = short_form.size() - 2;

  EXPECT_EQ(escaped_size(text), pieces * piece_contents);
  std::string out = as_json_string(text);
  EXPECT_EQ(out.size(), pieces * piece_contents + 2);
  EXPECT_EQ(out.substr(0, short_form.size() - 1), short_form.substr(0, short_form.size() - 1));
  std::string room;
  reserve_text(room, out.size());
  EXPECT_EQ(out.capacity(), room.capacity()) << "the string grew past its room while written";
}

// A text quoted in its own room reads as the written form, escapes and the bytes of long runs
// alike; one that has no room, or bytes to replace, is left as it was for the copying form.
TEST(JsonWriter, ATextIsQuotedInItsOwnRoomWhenItFits) {
  const std::string long_run(100, 'r');
  const std::string cases[] = {
      "",
      "plain",
      "\"",
      "a\"b\\c\nd\te",
      std::string("\x00\x01\x1f", 3),
      "ção ✓ 😀 \"quoted\" \x7f /",
      long_run + "\"" + long_run + "\n" + long_run,
      "\"" + long_run + "\"",
      std::string(33, '"') + std::string(17, '\\'),
  };
  for (const std::string& text : cases) {
    std::string room = text;
    room.reserve(6 * text.size() + 2);
    const char* const before = room.data();
    ASSERT_TRUE(quote_in_place(room)) << text;
    EXPECT_EQ(room, as_json_string(text)) << text;
    EXPECT_EQ(room.data(), before) << "quoted where it was, not copied";
  }
  std::string tight(15, '"');
  tight.shrink_to_fit();
  ASSERT_LT(tight.capacity(), 2 * tight.size() + 2);
  EXPECT_FALSE(quote_in_place(tight)) << "no room for the escapes";
  EXPECT_EQ(tight, std::string(15, '"'));
  std::string invalid = "a\xff";
  invalid.reserve(64);
  EXPECT_FALSE(quote_in_place(invalid)) << "replacements go the copying way";
  EXPECT_EQ(invalid, "a\xff");
}

TEST(JsonWriter, CompactValuesKeepAscendingMemberOrderAndNumberForm) {
  Json value =
      Json::parse(R"({"b":[1,-2,3.0,1e16,0.00001,true,null],"a":{"z":"x","A":{}},"c":[]})");
  EXPECT_EQ(to_text(value),
            R"({"a":{"A":{},"z":"x"},"b":[1,-2,3.0,1e16,0.00001,true,null],"c":[]})");
}

TEST(JsonWriter, PrettyUsesTwoSpacesAndKeepsEmptyContainersShort) {
  Json value = Json::parse(R"({"list":[1,{"k":"v"}],"empty":{},"none":[]})");
  EXPECT_EQ(to_text(value, Style::Pretty),
            "{\n"
            "  \"empty\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"k\": \"v\"\n"
            "    }\n"
            "  ],\n"
            "  \"none\": []\n"
            "}");
}

TEST(JsonWriter, RecordWriterPlacesCommasAndNulls) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("a").unsigned_integer(1);
  w.key("b").optional_string(std::nullopt);
  w.key("c").begin_array().string("x").boolean(false).null().end_array();
  w.key("d").string_map(std::map<std::string, std::string>{{"k", "v"}});
  w.end_object();
  EXPECT_EQ(out, R"({"a":1,"b":null,"c":["x",false,null],"d":{"k":"v"}})");
}

}  // namespace
}  // namespace quorvelin::json
