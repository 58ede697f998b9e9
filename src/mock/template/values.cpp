/*
 * Turns JSON values into text, numbers and truth values for templates, and finds values inside
 * other values. The header's append_value_text handles strings itself and sends other types to
 * append_other_value_text, where a float tries append_short_decimal before the general writer.
 * Both lookups go one segment at a time through step and end with null at the first miss.
 * numeric_value reads strings with parse_decimal, which works on a fixed C locale that is made at
 * first use and then shared.
 */
#include "mock/template/values.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "json/number_form.h"
#include "json/writer.h"
#include "mock/template/member_table.h"
#include "mock/template/template.h"
#include "mock/template/unicode.h"
#include "text/ascii.h"
#include "text/white_space.h"

namespace quorvelin::templates {
namespace {

// Each entry takes the power before it is multiplied, so entry n is 10^n, from 1 up to 10^15. The
// last product, 10^16, still fits in 64 bits.
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 16> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) entry = std::exchange(power, power * 10);
  return powers;
}();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// An index written as one optional "+" and at least one ASCII digit, within 64 bits.
std::optional<std::uint64_t> array_index(std::string_view segment) {
  if (!segment.empty() && segment.front() == '+') segment.remove_prefix(1);
  if (segment.empty()) return std::nullopt;
  std::uint64_t index = 0;
  for (char c : segment) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The test for overflow is rearranged so that it cannot overflow itself. With index
    // 1844674407370955161 a next digit of 5 still fits (the largest 64-bit value), while 6 is
    // refused.
    if (index > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    index = index * 10 + digit;
  }
  return index;
}

[[gnu::always_inline]] inline const Json* step(const Json& value, std::string_view segment) {
  // Objects are tried first, so a segment such as "0" is a member name there and a position only
  // in an array.
  if (const auto* members = value.get_ptr<const Json::object_t*>())
    return object_member(*members, segment);
  if (const auto* elements = value.get_ptr<const Json::array_t*>()) {
    // "1", "+1" and "01" all reach the second element; "-1", "x" and an empty segment reach
    // nothing.
    auto index = array_index(segment);
    if (!index || *index >= elements->size()) return nullptr;
    return &(*elements)[static_cast<std::size_t>(*index)];
  }
  return nullptr;
}

bool equals_word_ignoring_case(std::string_view text, std::string_view lower_word) {
  return text::equals_ignoring_ascii_case(text, lower_word);
}

// The grammar of a decimal number, without its sign.
bool is_unsigned_decimal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  std::size_t integer_digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++integer_digits;
  std::size_t fraction_digits = 0;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++fraction_digits;
  }
  // "5." and ".5" pass, a lone "." does not.
  if (integer_digits + fraction_digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == n;
}

// Writes `value` when it is a decimal of at most 15 significant digits between 1e-5 and 1e15,
// the usual case in responses (12.5, 0.25), in the same text as json::append_float but without
// its general shortest-digits search. Such a decimal is the only one of at most 15 digits that
// reads back as `value`, so it is also the shortest. False, writing nothing, for other values.
bool append_short_decimal(std::string& out, double value) {
  constexpr double kLimit = 1e15;
  const double magnitude = std::fabs(value);
  // Written as a negated range so that NaN fails it too. Zero is below the range and also goes to
  // the general writer.
  if (!(magnitude >= 1e-5 && magnitude < kLimit)) return false;
  // Looks for the fewest decimals that make the value whole. 0.25 gives 0.25, then 2.5, then 25 at
  // two decimals; 25 / 100 is 0.25 again, so digits is 25 and unit is 100.
  for (std::size_t decimals = 0; decimals < kPowersOfTen.size(); ++decimals) {
    const auto scale = static_cast<double>(kPowersOfTen[decimals]);  // exact
    const double scaled = magnitude * scale;
    // The scaled value only grows with more decimals, so no later round could fit either.
    if (scaled >= kLimit) return false;
    // Exact integer over an exact power of ten: the division rounds the decimal itself. Below
    // 1e15 the conversion to an integer is exact, and cheaper than a call to trunc.
    auto digits = static_cast<std::uint64_t>(scaled);
    // The product may have been rounded to a whole number, so being whole proves nothing alone;
    // dividing back must give exactly the same double.
    if (static_cast<double>(digits) != scaled || scaled / scale != magnitude) continue;
    while (decimals > 0 && digits % 10 == 0) digits /= 10, --decimals;
    // Written on the stack and appended once: this runs for every float in a response.
    char buffer[40];
    // At most a sign, 15 whole digits, the point and 15 fraction digits are written, which the
    // buffer holds.
    char* end = buffer;
    if (std::signbit(value)) *end++ = '-';
    const std::uint64_t unit = kPowersOfTen[decimals];
    end = std::to_chars(end, buffer + sizeof buffer, digits / unit).ptr;
    *end++ = '.';
    // A whole float keeps a fraction: 12 is written as "12.0".
    if (decimals == 0) {
      *end++ = '0';
    } else {
      char fraction[16];
      char* const fraction_end =
          std::to_chars(fraction, fraction + sizeof fraction, digits % unit).ptr;
      const auto written = static_cast<std::size_t>(fraction_end - fraction);
      // to_chars drops the leading zeros of the fraction. For 1.05 the remainder is 5 with two
      // decimals, so one zero goes in front to give "05".
      if (written < decimals) end = std::fill_n(end, decimals - written, '0');
      end = std::copy(fraction, fraction_end, end);
    }
    out.append(buffer, end);
    return true;
  }
  return false;
}

locale_t c_locale() {
  // Made once and kept until the process ends. With it the decimal point is "." whatever locale
  // the process has set.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string value_to_string(const Json& value) {
  std::string out;
  append_value_text(out, value);
  return out;
}

void append_other_value_text(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      // Null adds no text at all, not the word "null".
      return;
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case Json::value_t::number_unsigned:
      json::append_unsigned(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_integer:
      json::append_integer(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_float:
      if (!append_short_decimal(out, value.get<double>()))
        json::append_float(out, value.get<double>());
      return;
    default:
      // Booleans, arrays and objects are written as JSON.
      json::append_value(out, value);
      return;
  }
}

const Json* lookup_segments(const Json& value, std::span<const std::string_view> segments) {
  // With no segments the result is `value` itself. The pointer returned points into `value`, so it
  // lasts no longer than that value stays unchanged.
  const Json* current = &value;
  for (std::string_view segment : segments) {
    current = step(*current, segment);
    if (!current) return nullptr;
  }
  return current;
}

const Json* lookup_path(const Json& value, std::string_view path) {
  const Json* current = &value;
  if (path.empty()) return current;
  while (current) {
    const std::size_t dot = path.find('.');
    current = step(*current, path.substr(0, dot));
    // This has to come before the prefix is removed, since npos + 1 wraps to 0 and the same
    // segment would be taken again. "a." goes on to look up an empty segment inside "a".
    if (dot == std::string_view::npos) return current;
    path.remove_prefix(dot + 1);
  }
  return nullptr;
}

bool is_truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      // NaN differs from 0 and so counts as true; -0.0 counts as false.
      return value.get<double>() != 0;
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
      return !value.empty();
    case Json::value_t::object:
      // An empty object is true, unlike an empty array.
      return true;
    default:
      return false;
  }
}

Json number_value(double x) {
  if (!std::isfinite(x)) return nullptr;
  // Below 9e15, which is under 2^53, a double holds every whole number exactly, so the casts lose
  // nothing. 3.0 becomes unsigned 3, -3.0 signed -3, and 2.5 stays a float.
  if (std::fabs(x) < 9e15 && std::trunc(x) == x) {
    if (x >= 0) return static_cast<std::uint64_t>(x);  // also turns -0 into 0
    return static_cast<std::int64_t>(x);
  }
  return x;
}

std::optional<double> parse_decimal(std::string_view text, bool allow_plus) {
  std::string_view body = text;
  bool negative = false;
  // A "+" that is not allowed stays in the body, where the grammar then refuses it. Only one sign
  // is taken off, so "+-5" is refused as well.
  if (!body.empty() && (body.front() == '-' || (allow_plus && body.front() == '+'))) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // Whole numbers of at most 15 digits, the usual texts (a page number), are exact in a double
  // and read without strtod.
  if (!body.empty() && body.size() <= 15 && std::all_of(body.begin(), body.end(), is_digit)) {
    std::uint64_t whole = 0;
    for (char c : body) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    const auto magnitude = static_cast<double>(whole);
    // The sign is put on the double, not the integer, so "-0" gives -0.0.
    return negative ? -magnitude : magnitude;
  }
  if (equals_word_ignoring_case(body, "inf") || equals_word_ignoring_case(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (equals_word_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // The grammar is checked first because strtod alone would also take hexadecimal, leading white
  // space, or a number followed by other text.
  if (!is_unsigned_decimal(body)) return std::nullopt;
  // strtod rounds correctly and saturates to infinity or zero; it needs a terminated text.
  std::string terminated(body);
  double magnitude = strtod_l(terminated.c_str(), nullptr, c_locale());
  return negative ? -magnitude : magnitude;
}

double numeric_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return parse_decimal(text::trim_white_space(value.get_ref<const std::string&>()), true)
          .value_or(0);
    default:
      return 0;
  }
}

std::int64_t clamp_to_int64(double x) {
  // NaN has to go first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(x)) return 0;
  // The bound is 2^63, which a double holds exactly, while the largest int64 is one less and has
  // no double of its own. Values from 2^63 up must not reach the cast.
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

std::int32_t clamp_to_int32(double x) {
  if (std::isnan(x)) return 0;
  // Both int32 limits are exact doubles, so they can be compared directly; 2147483646.9 still goes
  // to the cast and gives 2147483646.
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

std::uint64_t clamp_to_uint64(double x) {
  if (std::isnan(x) || x <= 0) return 0;
  // 2^64 is the first double above the range, for the same reason as in clamp_to_int64.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

}  // namespace quorvelin::templates
