#include "http/response_record.h"

#include <algorithm>

#include "json/writer.h"
#include "text/utf8.h"

namespace quorvelin::http {

bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

HeaderMap header_map(const HeaderList& headers) {
  HeaderMap map;
  for (const auto& [name, value] : headers) {
    if (!is_visible_ascii(value)) continue;
    map[name] = value;
  }
  return map;
}

std::uint64_t milliseconds_since(Clock::time_point start) {
  return std::uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

HttpResponse error_response(std::string message) {
  HttpResponse response;
  response.statusText = "Error";
  response.error = std::move(message);
  return response;
}

HttpResponse cancelled_response(Clock::time_point start) {
  HttpResponse response;
  response.statusText = "Cancelled";
  response.time = milliseconds_since(start);
  response.error = std::string(kCancelledMessage);
  return response;
}

std::string body_cut_message(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t(1) << 20, kKiB = std::size_t(1) << 10;
  std::string size = limit % kMiB == 0   ? std::to_string(limit / kMiB) + " MiB"
                     : limit % kKiB == 0 ? std::to_string(limit / kKiB) + " KiB"
                                         : std::to_string(limit) + " bytes";
  return "Response body too large: only its first " + size + " were kept";
}

void ResponseRecordText::expect(std::size_t bytes) {
  // The record's head goes in front of the body at the end: room for it avoids a second copy of
  // a large body, while a small body, copied cheaply, gets little.
  const std::size_t head_room = std::clamp<std::size_t>(bytes / 16, 1024, 64 * 1024);
  text_.reserve(std::min(bytes + bytes / 8, limit_) + head_room);
}

bool ResponseRecordText::add_body(std::string_view bytes) {
  return cut_ ? false : add_text(decoder_.feed(bytes));
}

bool ResponseRecordText::add_text(std::string_view text) {
  if (cut_) return false;
  const std::size_t before = text_.size();
  json::append_string_contents(text_, text);
  if (text_.size() <= limit_) return true;
  // The piece that passes the limit keeps the characters that fit.
  text_.resize(before);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length =
        std::max<std::size_t>(1, text::utf8_sequence_length(text.substr(at)));
    const std::size_t kept = text_.size();
    json::append_string_contents(text_, text.substr(at, length));
    if (text_.size() > limit_) {
      text_.resize(kept);
      break;
    }
    at += length;
  }
  cut_ = true;
  return false;
}

std::string ResponseRecordText::finish(HttpResponse response) {
  if (!cut_) json::append_string_contents(text_, decoder_.finish());
  response.body.clear();
  const std::string record = http_response_to_json(response);
  // The headers object is the only one before the body, so its end is the first "}" followed
  // by the (empty) body member; the body's text goes between that member's quotes.
  constexpr std::string_view kEmptyBody = "},\"body\":\"\"";
  const std::size_t closing_quote = record.find(kEmptyBody) + kEmptyBody.size() - 1;
  text_.insert(0, record, 0, closing_quote);
  text_.append(record, closing_quote);
  return std::move(text_);
}

}  // namespace quorvelin::http
