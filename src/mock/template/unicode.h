#pragma once
// Unicode for templates: code points (an ill-formed UTF-8 sequence counts as one U+FFFD) and full
// case mapping in the root locale. White space is text/white_space.h's.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvelin::templates {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken from the text
};

CodePoint decode_multibyte(std::string_view text, std::size_t offset);

// The code point that starts at `offset` (which must lie inside `text`).
inline CodePoint code_point_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, 1};
  return decode_multibyte(text, offset);
}

std::size_t code_point_count(std::string_view text);

// The byte offset behind the first `count` code points (the text's size when it has fewer).
std::size_t byte_offset_of(std::string_view text, std::size_t count);

std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
void append_upper(std::string& out, std::string_view text);
void append_lower(std::string& out, std::string_view text);

// `text` with its first code point mapped to upper case, the rest unchanged.
std::string capitalize_first(std::string_view text);

}  // namespace quorvelin::templates
