/*
 * Compares the text produced for doubles and 64-bit integers with exact literals, from the largest
 * and smallest positive doubles to both ends of the integer ranges.
 */
#include "json/number_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvelin::json {
namespace {

struct FloatCase {
  double value;
  const char* text;
};

TEST(NumberForm, FloatsInTheirShortestRoundTripForm) {
  // The cases mark where the exponent form begins: 0.00001 and 1e15 are still plain decimals, 1e-6
  // and 1e16 are not. A plain whole value keeps its .0.
  const FloatCase cases[] = {
      {3.0, "3.0"},
      {1500.0, "1500.0"},
      {12.5, "12.5"},
      {0.05, "0.05"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e20, "1e20"},
      {123456789012345680.0, "1.2345678901234568e17"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-2.5, "-2.5"},
      {-0.000001, "-1e-6"},
      {0.0, "0.0"},
      {8080.0, "8080.0"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.text;
}

TEST(NumberForm, NonFiniteValuesHaveNoJsonSpellingAndBecomeNull) {
  EXPECT_EQ(format_float(std::nan("")), "null");
  EXPECT_EQ(format_float(std::numeric_limits<double>::infinity()), "null");
}

TEST(NumberForm, IntegersInPlainDecimal) {
  std::string out;
  // The minimum is written as a subtraction because 9223372036854775808 on its own does not fit a
  // signed 64-bit literal.
  append_integer(out, -9223372036854775807 - 1);
  out += ' ';
  append_unsigned(out, 18446744073709551615u);
  out += ' ';
  append_integer(out, 0);
  EXPECT_EQ(out, "-9223372036854775808 18446744073709551615 0");
}

}  // namespace
}  // namespace quorvelin::json
