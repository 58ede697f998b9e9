#include "http/response_record.h"

#include <algorithm>

#include "json/writer.h"

namespace quorvelin::http {

std::string_view reason_phrase(unsigned status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return "";
  }
}

bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

HeaderMap header_map(const HeaderList& headers) {
  HeaderMap map;
  for (const auto& [name, value] : headers) {
    if (!is_visible_ascii(value)) continue;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    map[std::move(lower)] = value;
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
