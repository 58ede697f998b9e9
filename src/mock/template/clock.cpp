#include "mock/template/clock.h"

#include <locale.h>

#include <ctime>

namespace quorvelin::templates {
namespace {

// Conversions that strftime knows in every C library and that do not depend on a time zone
// database; "s" is written here, because strftime would read the fields as local time.
constexpr std::string_view kConversions = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
constexpr std::string_view kFlags = "-_0^#";
constexpr int kMaxWidth = 64;

struct Civil {
  std::chrono::year_month_day date;
  std::chrono::hh_mm_ss<std::chrono::milliseconds> time;
};

Civil civil(Clock::time_point time) {
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(time);
  const auto day = std::chrono::floor<std::chrono::days>(millis);
  return {std::chrono::year_month_day(day), std::chrono::hh_mm_ss(millis - day)};
}

// Writes `value` as exactly `width` decimal digits.
char* put_digits(char* at, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

void append_rfc3339(std::string& out, Clock::time_point time, bool with_millis) {
  const Civil c = civil(time);
  // Every response with a time in it asks for this: written by hand rather than formatted. The
  // clock's nanoseconds keep its years within 1677 and 2262, always four digits.
  char buffer[32];
  char* at = put_digits(buffer, static_cast<unsigned>(int(c.date.year())), 4);
  *at++ = '-';
  at = put_digits(at, unsigned(c.date.month()), 2);
  *at++ = '-';
  at = put_digits(at, unsigned(c.date.day()), 2);
  *at++ = 'T';
  at = put_digits(at, static_cast<unsigned>(c.time.hours().count()), 2);
  *at++ = ':';
  at = put_digits(at, static_cast<unsigned>(c.time.minutes().count()), 2);
  *at++ = ':';
  at = put_digits(at, static_cast<unsigned>(c.time.seconds().count()), 2);
  if (with_millis) {
    *at++ = '.';
    at = put_digits(at, static_cast<unsigned>(c.time.subseconds().count()), 3);
  }
  *at++ = 'Z';
  out.append(buffer, at);
}

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

std::tm utc_fields(Clock::time_point time) {
  const std::time_t seconds = Clock::to_time_t(time);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  fields.tm_zone = "UTC";
  return fields;
}

}  // namespace

void append_rfc3339_millis(std::string& out, Clock::time_point time) {
  append_rfc3339(out, time, true);
}
void append_rfc3339_seconds(std::string& out, Clock::time_point time) {
  append_rfc3339(out, time, false);
}

std::string rfc3339_millis(Clock::time_point time) {
  std::string out;
  append_rfc3339_millis(out, time);
  return out;
}
std::string rfc3339_seconds(Clock::time_point time) {
  std::string out;
  append_rfc3339_seconds(out, time);
  return out;
}

std::int64_t unix_millis(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::optional<std::string> format_time(Clock::time_point time, std::string_view format) {
  const std::tm fields = utc_fields(time);
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    out.append(format.substr(i, percent - i));
    if (percent == std::string_view::npos) break;
    // One conversion: %, flags, width, an E or O modifier, the letter.
    std::size_t j = percent + 1;
    while (j < format.size() && kFlags.find(format[j]) != std::string_view::npos) ++j;
    int width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      width = width * 10 + (format[j] - '0');
      if (width > kMaxWidth) return std::nullopt;
      ++j;
    }
    if (j < format.size() && (format[j] == 'E' || format[j] == 'O')) ++j;
    if (j >= format.size()) return std::nullopt;
    const char conversion = format[j];
    const std::string spec(format.substr(percent, j + 1 - percent));
    i = j + 1;
    if (spec == "%s") {
      out += std::to_string(Clock::to_time_t(time));
      continue;
    }
    if (kConversions.find(conversion) == std::string_view::npos) return std::nullopt;
    char buffer[256];
    const std::size_t written =
        strftime_l(buffer, sizeof buffer, spec.c_str(), &fields, c_locale());
    out.append(buffer, written);  // 0 also means an empty result, such as %p in some locales
  }
  return out;
}

}  // namespace quorvelin::templates
