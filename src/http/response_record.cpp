#include "http/response_record.h"

#include <algorithm>

#include "json/writer.h"
#include "text/ascii.h"

namespace quorvelin::http {

bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

HeaderMap header_map(const HeaderList& headers) {
  HeaderMap map;
  for (const auto& [name, value] : headers) {
    if (!is_visible_ascii(value)) continue;
    map[text::ascii_lower(name)] = value;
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

void ResponseRecordText::expect(std::size_t bytes) {
  text_.reserve(bytes + bytes / 8 + 4096);
}

void ResponseRecordText::add_body(std::string_view bytes) {
  json::append_string_contents(text_, decoder_.feed(bytes));
}

std::string ResponseRecordText::finish(HttpResponse response) {
  json::append_string_contents(text_, decoder_.finish());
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
