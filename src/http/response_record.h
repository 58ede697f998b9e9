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
// Response headers in arrival order, repeated names included; names in lower case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kCancelledMessage = "Request was cancelled by user";

// Bytes 0x20 to 0x7E and tab only.
bool is_visible_ascii(std::string_view value);

// Values that are not visible ASCII are left out; a repeated name keeps its last value.
HeaderMap header_map(const HeaderList& headers);

std::uint64_t milliseconds_since(Clock::time_point start);

HttpResponse error_response(std::string message);
HttpResponse cancelled_response(Clock::time_point start);

// The record's error when a body passed `limit` bytes of record text and only its start was kept.
std::string body_cut_message(std::size_t limit);

// A response record's JSON text with the body decoded to text and escaped as its bytes arrive,
// so that a large body is held once, already in its final form, and never past `limit` bytes
// whatever its bytes escape to.
class ResponseRecordText {
 public:
  explicit ResponseRecordText(std::size_t limit) : limit_(limit) {}
  // The body is about `bytes` long: room for its text is set aside (untouched until written).
  void expect(std::size_t bytes);
  // Raw body bytes, or text already decoded. False once the body passes the limit: from then on
  // nothing more is kept.
  bool add_body(std::string_view bytes);
  bool add_text(std::string_view text);
  bool cut() const { return cut_; }
  // The whole record: `response` with the body written so far (its own body is not used).
  std::string finish(HttpResponse response);

 private:
  std::size_t limit_;
  bool cut_ = false;
  BodyTextDecoder decoder_;
  std::string text_;
};

}  // namespace quorvelin::http
