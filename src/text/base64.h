#pragma once
// Standard Base64 (RFC 4648, section 4) with "=" padding.

#include <optional>
#include <string>
#include <string_view>

namespace quorvelin::text {

std::string base64_encode(std::string_view bytes);

// Only canonical input decodes: a length that is a multiple of four, the right padding and zero
// trailing bits.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quorvelin::text
