#pragma once
// The pieces of an HttpResponse record: reason phrases, the header map, and the fixed forms of
// a failed and a cancelled request.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/records/result_records.h"

namespace quorvelin::http {

using Clock = std::chrono::steady_clock;
// Response headers in arrival order, repeated names included.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kCancelledMessage = "Request was cancelled by user";

// The registered reason phrase of a status code, empty for a code that has none.
std::string_view reason_phrase(unsigned status);

// Bytes 0x20 to 0x7E and tab only.
bool is_visible_ascii(std::string_view value);

// Lower-case names; values that are not visible ASCII are left out; a repeated name keeps its
// last value.
HeaderMap header_map(const HeaderList& headers);

std::uint64_t milliseconds_since(Clock::time_point start);

HttpResponse error_response(std::string message);
HttpResponse cancelled_response(Clock::time_point start);

}  // namespace quorvelin::http
