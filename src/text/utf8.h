#pragma once
// UTF-8 checks and lossy repair. Bytes from the network or the operating system are repaired
// before they reach JSON, so that a bad byte can never bring a command or an event down.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvelin::text {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when it starts with an
// ill-formed one.
std::size_t utf8_sequence_length(std::string_view bytes);

// Length of the ill-formed sequence at the start of `bytes` that one U+FFFD replaces: the maximal
// subpart of a well-formed sequence, at least one byte (Unicode's recommended practice).
std::size_t invalid_sequence_length(std::string_view bytes);

// The code point of one well-formed sequence, such as utf8_sequence_length measured.
char32_t decode_utf8_sequence(std::string_view sequence);

// Length of the longest prefix of `bytes` that is well-formed UTF-8 (it ends between two
// sequences). Runs of ASCII are passed over 16 bytes at a time.
std::size_t valid_prefix_length(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 of `code_point` (a scalar value) to `out`.
void append_utf8(char32_t code_point, std::string& out);

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The longest prefix of `bytes` that does not end inside a sequence that later bytes could still
// complete; what a streaming decoder may emit now.
std::size_t complete_prefix_length(std::string_view bytes);

}  // namespace quorvelin::text
