#pragma once
// Text helpers the mock runtime shares: Unicode white-space trimming and path-segment decoding.

#include <string>
#include <string_view>

namespace quorvelin::mock {

// Removes Unicode white space (the White_Space property) at both ends.
std::string_view trim_white_space(std::string_view text);

// One path segment percent-decoded and read as UTF-8 with replacement.
std::string percent_decode_segment(std::string_view segment);

}  // namespace quorvelin::mock
