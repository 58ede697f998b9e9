#include "proxy/capture_rules.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cstdio>
#include <ctime>

#include "proxy/absolute_url.h"
#include "text/base64.h"
#include "text/utf8.h"

namespace quorvelin::proxy {
namespace {

// Host up to the first ":" (a bracketed IPv6 host whole), path "/", as tunnels are shown.
TargetParts authority_parts(std::string_view target) {
  std::size_t end = target.find(':');
  if (target.starts_with('[')) {
    std::size_t close = target.find(']');
    if (close != std::string_view::npos) end = close + 1;
  }
  return {std::string(target.substr(0, end)), "/", "HTTPS"};
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

TargetParts split_target(std::string_view method, std::string_view target) {
  if (method == "CONNECT") return authority_parts(target);
  auto url = parse_absolute_url(target);
  if (!url) return authority_parts(target);
  return {url->host.empty() ? "unknown" : url->host, url->origin_form(), upper(url->scheme)};
}

bool is_capturable_header_value(std::string_view value) {
  for (unsigned char c : value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

void capture_header(HeaderMap& headers, std::string_view name, std::string_view value,
                    bool join_set_cookie) {
  if (!is_capturable_header_value(value)) return;
  std::string& entry = headers[std::string(name)];
  if (join_set_cookie && name == "set-cookie" && !entry.empty()) {
    entry += '\n';
    entry += value;
  } else {
    entry.assign(value);
  }
}

bool is_text_like(std::string_view type) {
  if (type.starts_with("text/")) return true;
  for (std::string_view marker :
       {"application/json", "application/xml", "application/xhtml", "application/javascript",
        "application/x-javascript", "application/ld+json", "application/x-www-form-urlencoded",
        "image/svg", "application/graphql"})
    if (type.find(marker) != std::string_view::npos) return true;
  return false;
}

bool is_image(std::string_view type) {
  return type.starts_with("image/") && type.find("svg") == std::string_view::npos;
}

bool is_shown_as_is(const std::optional<std::string>& content_type, std::string_view body) {
  return !body.empty() && content_type && is_text_like(*content_type) && text::is_valid_utf8(body);
}

std::optional<std::string> shown_response_body(const std::optional<std::string>& content_type,
                                               std::string_view body) {
  if (body.empty() || !content_type) return std::nullopt;
  if (is_text_like(*content_type)) return text::to_valid_utf8(body);
  if (is_image(*content_type)) {
    std::string_view media_type =
        std::string_view(*content_type).substr(0, content_type->find(';'));
    return "data:" + std::string(media_type) + ";base64," + text::base64_encode(body);
  }
  return std::nullopt;
}

std::string rfc3339_utc(std::chrono::system_clock::time_point moment) {
  auto since_epoch = moment.time_since_epoch();
  auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count();
  std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm utc{};
  gmtime_r(&whole, &utc);
  std::array<char, 64> text{};
  std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  std::string out(text.data(), length);
  if (nanos != 0) {
    std::array<char, 32> fraction{};
    if (nanos % 1000000 == 0) {
      std::snprintf(fraction.data(), fraction.size(), ".%03lld",
                    static_cast<long long>(nanos / 1000000));
    } else if (nanos % 1000 == 0) {
      std::snprintf(fraction.data(), fraction.size(), ".%06lld",
                    static_cast<long long>(nanos / 1000));
    } else {
      std::snprintf(fraction.data(), fraction.size(), ".%09lld", static_cast<long long>(nanos));
    }
    out += fraction.data();
  }
  return out + "+00:00";
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point started) {
  auto elapsed = std::chrono::steady_clock::now() - started;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace quorvelin::proxy
