/*
 * Checks the path from JSON text to typed fields. parse either gives a value or an error text,
 * describe words a value for messages, and decode_into puts it into a C++ number or refuses it
 * with that wording. Expected errors are compared whole in most cases, so a change of wording
 * fails here as surely as a change of behaviour.
 */
#include <gtest/gtest.h>

#include "json/decode.h"
#include "json/json.h"

namespace quorvelin::json {
namespace {

TEST(JsonReader, RefusesNestingDeeperThanTheLimitWithoutRecursing) {
  std::string deep(kMaxDepth, '[');
  deep += std::string(kMaxDepth, ']');
  EXPECT_TRUE(parse(deep).has_value());

  // One level past the limit, and balanced like the text before it, so depth is the only ground
  // for refusal.
  std::string too_deep(kMaxDepth + 1, '[');
  too_deep += std::string(kMaxDepth + 1, ']');
  auto refused = parse(too_deep);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "JSON nested deeper than 128 levels");

  // Far deeper input is refused just as quickly.
  EXPECT_FALSE(parse(std::string(1'000'000, '{')).has_value());
}

TEST(JsonReader, BracketsInsideStringsDoNotCount) {
  // The real depth is one. A scan that took the escaped quote for the end of the string would
  // count the 500 braces after it and pass the limit of 128.
  std::string text = "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]";
  EXPECT_TRUE(parse(text).has_value());
}

TEST(JsonReader, SyntaxErrorsAreTextsNotExceptions) {
  auto result = parse("{\"a\":");
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("parse error"), std::string::npos) << result.error();
  EXPECT_EQ(result.error().find("[json.exception"), std::string::npos);
  // The byte 0xff cannot occur in UTF-8, so the text is refused although its quotes match.
  EXPECT_FALSE(parse("\"\xff\"").has_value());
}

TEST(JsonReader, RepeatedKeysKeepTheLastValue) {
  auto value = parse(R"({"a":1,"a":2})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["a"], 2);
}

TEST(ValueDescription, NamesWhatWasFound) {
  struct Case {
    const char* json;
    const char* description;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"-1", "integer `-1`"},
      {"65536", "integer `65536`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"8080.0", "floating point `8080.0`"},
      {"8080.5", "floating point `8080.5`"},
      {"1e3", "floating point `1000.0`"},
      {"\"x\"", "string \"x\""},
      {R"("a\"b\\c\nd\te")", R"(string "a\"b\\c\nd\te")"},
      {R"("\u0001")", R"(string "\u{1}")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(Json::parse(c.json)), c.description) << c.json;
}

TEST(FieldDecoding, IntegerRangesAndFloatsAgainstIntegers) {
  struct Case {
    const char* json;
    const char* u16_error;  // empty: accepted
    const char* u64_error;
  };
  // The kind of number follows its spelling, not its value: 8080.0 and 1e2 are whole and in range,
  // yet refused as floating point. 65536 is an integer one past the u16 range, so only the
  // narrower field refuses it.
  const Case cases[] = {
      {"0", "", ""},
      {"65535", "", ""},
      {"65536", "invalid value: integer `65536`, expected u16", ""},
      {"-1", "invalid value: integer `-1`, expected u16",
       "invalid value: integer `-1`, expected u64"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u16", ""},
      {"8080.0", "invalid type: floating point `8080.0`, expected u16",
       "invalid type: floating point `8080.0`, expected u64"},
      {"1e2", "invalid type: floating point `100.0`, expected u16",
       "invalid type: floating point `100.0`, expected u64"},
      {"\"8080\"", "invalid type: string \"8080\", expected u16",
       "invalid type: string \"8080\", expected u64"},
      {"null", "invalid type: null, expected u16", "invalid type: null, expected u64"},
  };
  for (const auto& c : cases) {
    Json value = Json::parse(c.json);
    std::uint16_t small = 0;
    std::uint64_t large = 0;
    auto a = decode_into(value, small);
    auto b = decode_into(value, large);
    // Success is turned into an empty text, so one comparison covers both acceptance and the exact
    // refusal.
    EXPECT_EQ(a ? "" : a.error(), c.u16_error) << c.json;
    EXPECT_EQ(b ? "" : b.error(), c.u64_error) << c.json;
  }
}

TEST(FieldDecoding, FloatsTakeAnyNumber) {
  double value = 0;
  ASSERT_TRUE(decode_into(Json::parse("5"), value));
  EXPECT_EQ(value, 5.0);
  ASSERT_TRUE(decode_into(Json::parse("-12.5"), value));
  EXPECT_EQ(value, -12.5);
  auto refused = decode_into(Json::parse("\"5\""), value);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid type: string \"5\", expected f64");
}

}  // namespace
}  // namespace quorvelin::json
