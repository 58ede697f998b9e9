#pragma once
// What the template language knows about JSON values: their text form, dotted paths into them,
// truthiness, and the numbers that literals and helpers produce.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/json.h"

namespace quorvelin::templates {

// Appends the text form of `value` (see value_to_string in template.h); texts, the usual values,
// in line.
void append_other_value_text(std::string& out, const Json& value);
inline void append_value_text(std::string& out, const Json& value) {
  if (const auto* text = value.get_ptr<const std::string*>())
    out += *text;
  else
    append_other_value_text(out, value);
}

// The value reached from `value` through `segments` (see lookup_path in template.h), or nothing.
const Json* lookup_segments(const Json& value, std::span<const std::string_view> segments);

// null false; booleans their value; numbers when not 0; texts and arrays when not empty;
// objects always.
bool is_truthy(const Json& value);

// The JSON value that stands for `x`: a whole number below 9e15 in size becomes an integer
// (-0 becomes 0), another finite number stays a float, infinity and NaN become null.
Json number_value(double x);

// Reads a decimal floating-point number: optional sign (when `allow_plus`, also "+"), digits with
// an optional point and fraction (not both sides empty), an optional exponent; or inf, infinity,
// nan in any letter case. Overflow gives infinity. Nothing when the whole text is not one.
std::optional<double> parse_decimal(std::string_view text, bool allow_plus);

// The number of a value: booleans 0 or 1, numbers themselves, texts trimmed and read as decimal
// numbers (0 when unreadable); everything else 0.
double numeric_value(const Json& value);

// Float-to-integer conversions that never overflow: the fraction is dropped, the result is held
// to the target range, NaN gives 0 (and, unsigned, negative values give 0).
std::int64_t clamp_to_int64(double x);
std::int32_t clamp_to_int32(double x);
std::uint64_t clamp_to_uint64(double x);

}  // namespace quorvelin::templates
