#pragma once
// The current time as templates write it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelin::templates {

using Clock = std::chrono::system_clock;

// RFC 3339 in UTC with milliseconds: 2025-01-31T09:05:07.042Z.
std::string rfc3339_millis(Clock::time_point time);
void append_rfc3339_millis(std::string& out, Clock::time_point time);

// RFC 3339 in UTC with whole seconds: 2025-03-14T09:26:53Z.
std::string rfc3339_seconds(Clock::time_point time);
void append_rfc3339_seconds(std::string& out, Clock::time_point time);

std::int64_t unix_millis(Clock::time_point time);

// `time` in UTC through a strftime-style format in the C locale. Nothing when the format holds a
// conversion that is not known (or a lone "%" at its end).
std::optional<std::string> format_time(Clock::time_point time, std::string_view format);

}  // namespace quorvelin::templates
