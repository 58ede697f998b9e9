#pragma once
// The "mock://log" entry of an answered request, with its body previews.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "mock/context.h"
#include "mock/reply.h"
#include "records/result_records.h"

namespace quorvelin::mock {

inline constexpr std::size_t kPreviewLimit = 262144;

// None for no bytes; "[binary data, {} bytes]" for bytes that are not UTF-8; otherwise the
// text, cut at a character boundary at or below 262144 bytes with a truncation note.
std::optional<std::string> body_preview(std::string_view body);

// Now, in UTC, as 2025-01-31T09:05:03.042Z.
std::string utc_timestamp_now();

MockLogEntry build_log_entry(const std::string& server_id, const MockRequestContext& context,
                             std::string_view request_body, const MockReply& reply,
                             std::chrono::steady_clock::time_point start,
                             const std::string& remote_addr);

}  // namespace quorvelin::mock
