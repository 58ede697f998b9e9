#pragma once
// ASCII-only character work for protocol text (header names, schemes, hosts, hex digits), where
// Unicode case rules must not apply.

#include <string>
#include <string_view>

namespace quorvelin::text {

inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";
inline constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";

constexpr char lower_ascii_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upper_ascii_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hex digit of either case, or -1.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends each byte as two lower-case hex digits.
void append_lower_hex(std::string& out, std::string_view bytes);

// An HTTP token character (RFC 9110): letters, digits and !#$%&'*+-.^_`|~.
bool is_http_token_char(char c);
// A non-empty run of token characters, such as a method or a header name.
bool is_http_token(std::string_view text);

}  // namespace quorvelin::text
