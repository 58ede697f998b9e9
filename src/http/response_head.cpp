#include "http/response_head.h"

#include "text/ascii.h"

namespace quorvelin::http {
namespace {

std::string trim_header_value(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

bool ResponseHeadReader::feed(std::string_view line, CURL* easy) {
  if (complete_) return false;  // trailers
  if (line.starts_with("HTTP/")) {
    headers_.clear();
    return false;
  }
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
      headers_.clear();
      return false;
    }
    status_ = unsigned(status);
    complete_ = true;
    return true;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  headers_.emplace_back(text::ascii_lower(line.substr(0, colon)),
                        trim_header_value(line.substr(colon + 1)));
  return false;
}

void ResponseHeadReader::reset() {
  headers_.clear();
  complete_ = false;
}

const std::string* first_header(const HeaderList& headers, std::string_view lower_name) {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return &value;
  return nullptr;
}

void collect_cookies(const HeaderList& headers, const std::string& url_text,
                     const std::string& host, CookieJar& jar, std::vector<SetCookie>& collected) {
  for (const auto& [name, value] : headers) {
    if (name != "set-cookie" || !is_visible_ascii(value)) continue;
    collected.push_back({url_text, value});
    jar.collect(host, value);
  }
}

std::optional<Expected<url::Url>> redirect_target(unsigned status, const HeaderList& headers,
                                                  const url::Url& current, bool may_follow) {
  const std::string* location = first_header(headers, "location");
  if (status < 300 || status > 399 || !may_follow || !location || !is_visible_ascii(*location))
    return std::nullopt;
  // What cannot be resolved against the current URL is no absolute URL either.
  auto next = url::resolve(current, *location);
  if (!next) return Expected<url::Url>(fail("Invalid URL"));
  return next;
}

BodyKind body_kind(const HeaderMap& headers) {
  auto found = headers.find("content-type");
  std::string content_type = found == headers.end() ? "" : text::ascii_lower(found->second);
  return {.is_json = content_type.find("application/json") != std::string::npos,
          .streaming = content_type.starts_with("text/event-stream")};
}

}  // namespace quorvelin::http
