#pragma once
// The pieces of an HttpResponse record: the header map, and the fixed forms of
// a failed and a cancelled request.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/body_text.h"
#include "records/result_records.h"

namespace quorvelin::http {

using Clock = std::chrono::steady_clock;
// Response headers in arrival order, repeated names included.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kCancelledMessage = "Request was cancelled by user";

// Bytes 0x20 to 0x7E and tab only.
bool is_visible_ascii(std::string_view value);

// Lower-case names; values that are not visible ASCII are left out; a repeated name keeps its
// last value.
HeaderMap header_map(const HeaderList& headers);

std::uint64_t milliseconds_since(Clock::time_point start);

HttpResponse error_response(std::string message);
HttpResponse cancelled_response(Clock::time_point start);

// A response record's JSON text with the body decoded to text and escaped as its bytes arrive,
// so that a large body is held once, already in its final form.
class ResponseRecordText {
 public:
  // The body is about `bytes` long: room for its text is set aside (untouched until written).
  void expect(std::size_t bytes);
  void add_body(std::string_view bytes);
  // The whole record: `response` with the body written so far (its own body is not used).
  std::string finish(HttpResponse response);

 private:
  BodyTextDecoder decoder_;
  std::string text_;
};

}  // namespace quorvelin::http
