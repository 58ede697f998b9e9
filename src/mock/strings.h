#pragma once
// Text helpers the mock runtime shares: Unicode white-space trimming, ASCII case folding and
// percent decoding.

#include <string>
#include <string_view>

namespace quorvelin::mock {

// Removes Unicode white space (the White_Space property) at both ends.
std::string_view trim_white_space(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// "%XX" (either case) becomes its byte; everything else, "+" included, is copied. The result
// is bytes, not necessarily UTF-8.
std::string percent_decode_bytes(std::string_view text);

// One path segment percent-decoded and read as UTF-8 with replacement.
std::string percent_decode_segment(std::string_view segment);

}  // namespace quorvelin::mock
