#include "mock/strings.h"

#include <cstdint>

#include "text/percent.h"
#include "text/utf8.h"

namespace quorvelin::mock {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point of the well-formed sequence of `length` bytes at the start of `bytes`.
char32_t decode(std::string_view bytes, std::size_t length) {
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  switch (length) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Length of the white-space character at the end of `text`, or 0.
std::size_t trailing_white_space(std::string_view text) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    std::string_view tail = text.substr(text.size() - length);
    if (text::utf8_sequence_length(tail) == length)
      return is_white_space(decode(tail, length)) ? length : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    std::size_t length = text::utf8_sequence_length(text);
    if (length == 0 || !is_white_space(decode(text, length))) break;
    text.remove_prefix(length);
  }
  while (std::size_t length = trailing_white_space(text)) text.remove_suffix(length);
  return text;
}

std::string percent_decode_segment(std::string_view segment) {
  if (segment.find('%') == std::string_view::npos && text::is_valid_utf8(segment))
    return std::string(segment);
  return text::to_valid_utf8(text::percent_decode(segment));
}

}  // namespace quorvelin::mock
