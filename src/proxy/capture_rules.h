#pragma once
// The pure rules of capturing an exchange: how a target splits into host, path and protocol,
// which header values are kept, reason phrases, how bodies are shown, ids and time stamps.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "proxy/absolute_url.h"
#include "records/result_records.h"

namespace quorvelin::proxy {

struct TargetParts {
  std::string host;
  std::string path;
  std::string protocol;
};

TargetParts split_target(std::string_view method, std::string_view target);
// The same for a target read already: `url` is the target as an absolute URL, or nothing when it
// is not one.
TargetParts split_target(std::string_view method, std::string_view target,
                         const std::optional<AbsoluteUrl>& url);

// Visible ASCII and horizontal tab only; other values are left out of the captured maps.
bool is_capturable_header_value(std::string_view value);

// Inserts a captured header: response "set-cookie" values are joined with a line feed, any
// other name keeps its last value. Values that cannot be captured are skipped.
void capture_header(HeaderMap& headers, std::string_view name, std::string_view value,
                    bool join_set_cookie);

bool is_text_like(std::string_view content_type);
bool is_image(std::string_view content_type);

// Whether the detail form shows a response body byte for byte (a non-empty text-like body that
// is valid UTF-8), so that a session may share the body's bytes instead of holding its own.
bool is_shown_as_is(const std::optional<std::string>& content_type, std::string_view body);

// What the detail form shows of a response body: text, a "data:" URL for images, or nothing.
std::optional<std::string> shown_response_body(const std::optional<std::string>& content_type,
                                               std::string_view body);

// A new version-4 UUID from the system's random generator.
std::string new_session_id();

// RFC 3339 in UTC with "+00:00", fractional seconds only as far as they are not zero.
std::string rfc3339_utc(std::chrono::system_clock::time_point moment);

// Whole milliseconds since `started`, truncated.
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point started);

}  // namespace quorvelin::proxy
