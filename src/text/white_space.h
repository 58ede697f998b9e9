#pragma once
// Unicode white space (the White_Space property) and trimming by it, for names, paths and values
// that users type.

#include <string_view>

namespace quorvelin::text {

bool is_non_ascii_white_space(char32_t c);

// Inline so that the common ASCII case costs a comparison or two.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return is_non_ascii_white_space(c);
}

// `text` without the white space at either end. An ill-formed UTF-8 sequence is no white space:
// trimming stops at it.
std::string_view trim_white_space(std::string_view text);

}  // namespace quorvelin::text
