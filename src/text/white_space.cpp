/*
 * Trims white space from both ends of a view without copying, one whole UTF-8 sequence at a time,
 * so a multi-byte space such as U+3000 is never cut in half.
 */
#include "text/white_space.h"

#include "text/utf8.h"

namespace quorvelin::text {

bool is_non_ascii_white_space(char32_t c) {
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0 || !is_white_space(decode_utf8_sequence(text.substr(0, length)))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last sequence starts at the last byte within four of the end that continues none.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const std::string_view last = text.substr(start);
    // A stray continuation byte makes the sizes differ: for "a\x80", `last` is two bytes but its
    // sequence is one, so trimming stops.
    if (utf8_sequence_length(last) != last.size() || !is_white_space(decode_utf8_sequence(last)))
      break;
    text.remove_suffix(last.size());
  }
  return text;
}

}  // namespace quorvelin::text
