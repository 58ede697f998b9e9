#pragma once
// Percent-encoding's two halves, shared by the URL parser, the mock's path matching and the
// asset server.

#include <string>
#include <string_view>

namespace quorvelin::text {

// "%XX" (hex of either case) becomes its byte; everything else, "+" included, is copied. The
// result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

// Appends `c` as "%XX" with upper-case hex.
void append_percent_encoded(std::string& out, unsigned char c);

}  // namespace quorvelin::text
