#include "proxy/capture_rules.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cstdio>
#include <ctime>

#include "proxy/absolute_url.h"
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
      return "Non Authoritative Information";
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

std::optional<std::string> shown_response_body(const std::optional<std::string>& content_type,
                                               std::string_view body) {
  if (body.empty() || !content_type) return std::nullopt;
  if (is_text_like(*content_type)) return text::to_valid_utf8(body);
  if (is_image(*content_type)) {
    std::string_view media_type =
        std::string_view(*content_type).substr(0, content_type->find(';'));
    return "data:" + std::string(media_type) + ";base64," + base64(body);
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

std::string new_session_id() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 15];
  }
  return id;
}

std::string base64(std::string_view bytes) {
  // In slices, because the encoder counts in int.
  constexpr std::size_t kSlice = 3 * (1u << 20);
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t at = 0; at < bytes.size(); at += kSlice) {
    std::string_view slice = bytes.substr(at, kSlice);
    std::size_t start = out.size();
    out.resize(start + 4 * ((slice.size() + 2) / 3));
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                    reinterpret_cast<const unsigned char*>(slice.data()),
                    static_cast<int>(slice.size()));
  }
  return out;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point started) {
  auto elapsed = std::chrono::steady_clock::now() - started;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace quorvelin::proxy
