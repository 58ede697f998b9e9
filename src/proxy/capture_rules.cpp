#include "proxy/capture_rules.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cstring>

#include "core/uuid.h"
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
  return split_target(method, target, parse_absolute_url(target));
}

TargetParts split_target(std::string_view method, std::string_view target,
                         const std::optional<AbsoluteUrl>& url) {
  if (method == "CONNECT" || !url) return authority_parts(target);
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
  using namespace std::chrono;
  auto day = floor<days>(moment);
  year_month_day date{day};
  hh_mm_ss clock{duration_cast<nanoseconds>(moment - day)};
  auto nanos = static_cast<unsigned>(clock.subseconds().count());
  // Laid out by hand: the C library's time conversion takes a process-wide lock.
  std::array<char, 40> text{};
  char* at = text.data();
  auto digits = [&at](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    at += count;
  };
  auto separator = [&at](char c) { *at++ = c; };
  int year = static_cast<int>(date.year());
  if (year < 0) separator('-');
  unsigned year_digits = static_cast<unsigned>(year < 0 ? -year : year);
  int width = 4;
  for (unsigned rest = year_digits / 10000; rest > 0; rest /= 10) ++width;
  digits(year_digits, width);
  separator('-');
  digits(static_cast<unsigned>(date.month()), 2);
  separator('-');
  digits(static_cast<unsigned>(date.day()), 2);
  separator('T');
  digits(static_cast<unsigned>(clock.hours().count()), 2);
  separator(':');
  digits(static_cast<unsigned>(clock.minutes().count()), 2);
  separator(':');
  digits(static_cast<unsigned>(clock.seconds().count()), 2);
  if (nanos != 0) {
    separator('.');
    if (nanos % 1000000 == 0) {
      digits(nanos / 1000000, 3);
    } else if (nanos % 1000 == 0) {
      digits(nanos / 1000, 6);
    } else {
      digits(nanos, 9);
    }
  }
  for (char c : std::string_view("+00:00")) separator(c);
  return std::string(text.data(), at);
}

std::string new_session_id() {
  // Drawn a few hundred ids at a time: one system call each time, not one per request.
  constexpr std::size_t kIdBytes = 16;
  thread_local std::array<std::uint8_t, 256 * kIdBytes> pool;
  thread_local std::size_t used = pool.size();
  if (used == pool.size()) {
    std::size_t filled = 0;
    while (filled < pool.size()) {
      ssize_t got = getrandom(pool.data() + filled, pool.size() - filled, 0);
      if (got > 0) filled += static_cast<std::size_t>(got);
    }
    used = 0;
  }
  std::array<std::uint8_t, kIdBytes> random;
  std::memcpy(random.data(), pool.data() + used, kIdBytes);
  used += kIdBytes;
  return uuid_v4_from(random);
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point started) {
  auto elapsed = std::chrono::steady_clock::now() - started;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace quorvelin::proxy
