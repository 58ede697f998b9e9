#include "mock/template/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "json/number_form.h"
#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

TEST(ValueToString, TextFormOfEveryKind) {
  EXPECT_EQ(value_to_string(nullptr), "");
  EXPECT_EQ(value_to_string(true), "true");
  EXPECT_EQ(value_to_string(-12), "-12");
  EXPECT_EQ(value_to_string(3.0), "3.0");
  EXPECT_EQ(value_to_string(1e16), "1e16");
  EXPECT_EQ(value_to_string(0.00001), "0.00001");
  EXPECT_EQ(value_to_string("a \"b\""), "a \"b\"");
  EXPECT_EQ(value_to_string(Json::parse(R"({"b":[1,"x\n"],"a":null})")),
            R"({"a":null,"b":[1,"x\n"]})");
}

// Floats with few digits take a shorter way to their text; it must agree with the JSON layer's
// writer everywhere, at its edges and beyond them.
TEST(ValueToString, FloatsAgreeWithTheJsonWriter) {
  std::vector<double> values = {11.25,
                                0.1,
                                0.25,
                                -7.5,
                                1.0,
                                100.0,
                                123456789.125,
                                0.1 + 0.2,
                                1e-5,
                                9.99e-6,
                                1.5e-5,
                                0.00012,
                                1e15,
                                1e15 - 0.5,
                                999999999999999.0,
                                99999999999999.9,
                                123456.789012345,
                                1e16,
                                2.5e-8,
                                std::nextafter(1.0, 2.0),
                                std::nextafter(1e-5, 0.0),
                                9007199254740993.0,
                                4.35,
                                0.3,
                                1.005,
                                3.14159,
                                -0.5,
                                5e-324};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // Short decimals of every size, and arbitrary bit patterns.
    const auto digits = static_cast<double>(random() % 100000000);
    values.push_back(digits / std::pow(10.0, static_cast<double>(random() % 20)));
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  for (double value : values)
    ASSERT_EQ(value_to_string(Json(value)), json::format_float(value)) << std::hexfloat << value;
}

TEST(LookupPath, ObjectsArraysAndCaseFolding) {
  const Json value = Json::parse(R"({
    "Name": 1, "name": 2, "content-type": "json",
    "items": [{"id": 7}, {"id": 8}],
    "a": {"": {"b": "empty key"}}, "t": "text"
  })");
  struct Case {
    const char* path;
    std::optional<Json> expected;
  };
  const Case cases[] = {
      {"name", 2},
      {"NAME", 1},  // first case-folded match in key order: "Name" < "name"
      {"Content-Type", "json"},
      {"CONTENT_TYPE", std::nullopt},
      {"items.0.id", 7},
      {"items.+1.id", 8},
      {"items.00.id", 7},
      {"items.-1", std::nullopt},
      {"items.+", std::nullopt},
      {"items.1x", std::nullopt},
      {"items.2", std::nullopt},
      {"items.18446744073709551615", std::nullopt},
      {"items.18446744073709551616", std::nullopt},
      {"items.99999999999999999999", std::nullopt},
      {"items.", std::nullopt},
      {"a..b", "empty key"},
      {"t.length", std::nullopt},
      {"missing.x", std::nullopt},
  };
  for (const auto& c : cases) {
    const Json* found = lookup_path(value, c.path);
    if (c.expected) {
      ASSERT_NE(found, nullptr) << c.path;
      EXPECT_EQ(*found, *c.expected) << c.path;
    } else {
      EXPECT_EQ(found, nullptr) << c.path;
    }
  }
  EXPECT_EQ(lookup_path(value, ""), &value);
}

TEST(Truthiness, EveryKind) {
  EXPECT_FALSE(is_truthy(nullptr));
  EXPECT_FALSE(is_truthy(false));
  EXPECT_FALSE(is_truthy(0));
  EXPECT_FALSE(is_truthy(0.0));
  EXPECT_FALSE(is_truthy(""));
  EXPECT_FALSE(is_truthy(Json::array()));
  EXPECT_TRUE(is_truthy(Json::object()));
  EXPECT_TRUE(is_truthy(-1));
  EXPECT_TRUE(is_truthy("0"));
}

TEST(NumberValue, IntegersFloatsAndNull) {
  EXPECT_TRUE(number_value(3.0).is_number_unsigned());
  EXPECT_TRUE(number_value(-0.0).is_number_unsigned());
  EXPECT_EQ(value_to_string(number_value(-0.0)), "0");
  EXPECT_EQ(value_to_string(number_value(-4.0)), "-4");
  EXPECT_EQ(value_to_string(number_value(1.5)), "1.5");
  EXPECT_EQ(value_to_string(number_value(9e15)), "9000000000000000.0");
  EXPECT_EQ(value_to_string(number_value(8999999999999999.0)), "8999999999999999");
  EXPECT_TRUE(number_value(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(number_value(std::nan("")).is_null());
}

TEST(ParseDecimal, Grammar) {
  EXPECT_EQ(parse_decimal("3", false), 3);
  EXPECT_EQ(parse_decimal("-3.5e2", false), -350);
  EXPECT_EQ(parse_decimal("1.", false), 1);
  EXPECT_EQ(parse_decimal(".5", false), 0.5);
  EXPECT_EQ(parse_decimal("+5", true), 5);
  EXPECT_EQ(parse_decimal("+5", false), std::nullopt);
  EXPECT_EQ(parse_decimal("1e400", false), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_decimal("1e-400", false), 0);
  EXPECT_EQ(parse_decimal("-InFiniTy", false), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*parse_decimal("NaN", false)));
  for (const char* bad : {"", "-", ".", "1e", "1e+", "0x10", "1 ", "1,5", "nan(1)", "infin"})
    EXPECT_EQ(parse_decimal(bad, true), std::nullopt) << bad;
  // Whole numbers read as strtod reads them, on both sides of the length read without it.
  for (const char* whole : {"0", "-0", "007", "-42", "999999999999999", "9999999999999999",
                            "-123456789012345678", "18446744073709551617"}) {
    const std::optional<double> read = parse_decimal(whole, false);
    ASSERT_TRUE(read) << whole;
    EXPECT_EQ(*read, std::strtod(whole, nullptr)) << whole;
    EXPECT_EQ(std::signbit(*read), whole[0] == '-') << whole;
  }
}

TEST(NumericValue, Coercions) {
  EXPECT_EQ(numeric_value(true), 1);
  EXPECT_EQ(numeric_value(" 5 "), 5);
  EXPECT_EQ(numeric_value("\u00a05\u3000"), 5);
  EXPECT_EQ(numeric_value("abc"), 0);
  EXPECT_EQ(numeric_value(nullptr), 0);
  EXPECT_EQ(numeric_value(Json::array({1})), 0);
  EXPECT_EQ(numeric_value(2.5), 2.5);
}

TEST(Clamping, NeverUndefined) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(clamp_to_int64(-2.9), -2);
  EXPECT_EQ(clamp_to_int64(1e30), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(clamp_to_int64(-inf), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(clamp_to_int64(std::nan("")), 0);
  EXPECT_EQ(clamp_to_int32(1e10), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(clamp_to_int32(-1e10), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(clamp_to_uint64(-1), 0u);
  EXPECT_EQ(clamp_to_uint64(inf), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(clamp_to_uint64(3.9), 3u);
}

}  // namespace
}  // namespace quorvelin::templates
