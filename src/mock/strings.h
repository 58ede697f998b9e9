#pragma once
// Path-segment decoding for the mock's route matching.

#include <string>
#include <string_view>

namespace quorvelin::mock {

// One path segment percent-decoded and read as UTF-8 with replacement.
std::string percent_decode_segment(std::string_view segment);

}  // namespace quorvelin::mock
