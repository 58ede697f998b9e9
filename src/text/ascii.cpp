#include "text/ascii.h"

#include <algorithm>

namespace quorvelin::text {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_ascii_char(c);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_ascii_char(c);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower_ascii_char(x) == lower_ascii_char(y); });
}

void append_lower_hex(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    out += kLowerHexDigits[c >> 4];
    out += kLowerHexDigits[c & 0xF];
  }
}

bool is_http_token_char(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_http_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_http_token_char);
}

}  // namespace quorvelin::text
