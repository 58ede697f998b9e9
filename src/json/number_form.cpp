#include "json/number_form.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace quorvelin::json {

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    // JSON has no spelling for these; they can only come from arithmetic, never from input.
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[64];
  // Shortest round-trip digits, as d.ddde±xx.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific);
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e_pos = text.find('e');
  // The significant digits without the point, kept on the stack: this runs for every float.
  char digit_buffer[32];
  std::size_t n_digits = 0;
  for (char c : text.substr(0, e_pos))
    if (c != '.') digit_buffer[n_digits++] = c;
  const std::string_view digits(digit_buffer, n_digits);
  int exponent = 0;
  std::string_view exponent_text = text.substr(e_pos + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // As 0.d1d2...dn × 10^point.
  const int point = exponent + 1;
  const int n = static_cast<int>(digits.size());

  if (std::signbit(value)) out.push_back('-');
  if (point >= 1 && point <= 16) {
    if (n <= point) {
      out.append(digits);
      out.append(static_cast<std::size_t>(point - n), '0');
      out += ".0";
    } else {
      out.append(digits.substr(0, static_cast<std::size_t>(point)));
      out.push_back('.');
      out.append(digits.substr(static_cast<std::size_t>(point)));
    }
  } else if (point >= -4 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits);
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits.substr(1));
    }
    out.push_back('e');
    append_integer(out, point - 1);
  }
}

std::string format_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

void append_integer(std::string& out, std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_unsigned(std::string& out, std::uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace quorvelin::json
