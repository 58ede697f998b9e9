#include "json/decode.h"

#include "json/number_form.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace quorvelin::json {
namespace {

// The string as a quoted literal: quote, backslash and control characters escaped.
std::string quoted_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text::to_valid_utf8(text)) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u{";
          if (byte >= 0x10) out.push_back(text::kLowerHexDigits[byte >> 4]);
          out.push_back(text::kLowerHexDigits[byte & 0xF]);
          out += "}";
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string describe(const Json& value) {
  std::string out;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      out = "integer `";
      append_integer(out, value.get<std::int64_t>());
      return out + "`";
    case Json::value_t::number_unsigned:
      out = "integer `";
      append_unsigned(out, value.get<std::uint64_t>());
      return out + "`";
    case Json::value_t::number_float:
      out = "floating point `";
      append_float(out, value.get<double>());
      return out + "`";
    case Json::value_t::string:
      return "string " + quoted_literal(value.get_ref<const std::string&>());
    case Json::value_t::array:
    case Json::value_t::binary:
      return "sequence";
    case Json::value_t::object:
      return "map";
  }
  return "null";
}

Failure invalid_type(const Json& found, std::string_view expected) {
  return fail("invalid type: " + describe(found) + ", expected " + std::string(expected));
}

Failure invalid_value(const Json& found, std::string_view expected) {
  return fail("invalid value: " + describe(found) + ", expected " + std::string(expected));
}

Failure invalid_length(std::size_t length, std::string_view expected) {
  return fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Failure missing_field(std::string_view key) {
  return fail("missing field `" + std::string(key) + "`");
}

Expected<void> decode_into(const Json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get_ref<const std::string&>();
  return {};
}

Expected<void> decode_into(const Json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return {};
}

namespace {

// Integers only as the reader yields them: a number with a fraction or exponent is a float and
// refused even when its value is whole.
Expected<std::uint64_t> unsigned_within(const Json& value, std::uint64_t max,
                                        std::string_view expected) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > max) return invalid_value(value, expected);
    return n;
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return invalid_value(value, expected);
    return static_cast<std::uint64_t>(n);
  }
  return invalid_type(value, expected);
}

}  // namespace

Expected<void> decode_into(const Json& value, std::uint16_t& out) {
  auto n = unsigned_within(value, 65535, "u16");
  if (!n) return n.failure();
  out = static_cast<std::uint16_t>(*n);
  return {};
}

Expected<void> decode_into(const Json& value, std::uint64_t& out) {
  auto n = unsigned_within(value, UINT64_MAX, "u64");
  if (!n) return n.failure();
  out = *n;
  return {};
}

Expected<void> decode_into(const Json& value, double& out) {
  if (!value.is_number()) return invalid_type(value, "f64");
  out = value.get<double>();
  return {};
}

}  // namespace quorvelin::json
