#pragma once
// The "mock://log" entry of an answered request, with its body previews.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "mock/context.h"
#include "mock/reply.h"

namespace quorvelin::mock {

inline constexpr std::size_t kPreviewLimit = 262144;

// None for no bytes; "[binary data, {} bytes]" for bytes that are not UTF-8; otherwise the
// text, cut at a character boundary at or below 262144 bytes with a truncation note.
std::optional<std::string> body_preview(std::string_view body);

// Now, in UTC, as 2025-01-31T09:05:03.042Z.
std::string utc_timestamp_now();

// The preview of a body that every request it answers gets unchanged (a configured body that no
// template renders), as the entry writes it: made once, when an entry first shows it, and copied
// into every entry after, so that a busy static route is not escaped again for each request.
class FixedBodyPreview {
 public:
  // `body` outlives this (both live in one server snapshot).
  explicit FixedBodyPreview(std::string_view body) : body_(body) {}
  FixedBodyPreview(const FixedBodyPreview&) = delete;
  FixedBodyPreview& operator=(const FixedBodyPreview&) = delete;

  // A JSON string, or null for no bytes. Any thread.
  std::string_view json() const;

 private:
  std::string_view body_;
  mutable std::once_flag made_;
  mutable std::string json_;
};

// The entry's JSON text, keys in their fixed order, written straight from the request and its
// reply: nothing of either is copied on the way but the previews' bytes into the text. A reply
// whose body has a fixed preview shows that one.
std::string log_entry_json(std::string_view server_id, const MockRequestContext& context,
                           const MockReply& reply, std::chrono::steady_clock::time_point start,
                           std::string_view remote_addr);

}  // namespace quorvelin::mock
