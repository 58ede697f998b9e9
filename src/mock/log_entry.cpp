#include "mock/log_entry.h"

#include <cstdio>

#include "mock/template/random.h"
#include "text/utf8.h"

namespace quorvelin::mock {

std::optional<std::string> body_preview(std::string_view body) {
  if (body.empty()) return std::nullopt;
  if (!text::is_valid_utf8(body)) return "[binary data, " + std::to_string(body.size()) + " bytes]";
  if (body.size() <= kPreviewLimit) return std::string(body);
  std::size_t cut = kPreviewLimit;
  // Step back over continuation bytes to the start of the character that crosses the limit.
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  std::string preview(body.substr(0, cut));
  preview += "\n\xE2\x80\xA6 [truncated, " + std::to_string(body.size()) + " bytes total]";
  return preview;
}

// By calendar arithmetic alone: the C library's conversion takes a process-wide lock that every
// server thread logging a request would queue on.
std::string utc_timestamp_now() {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()),
                int(time.subseconds().count()));
  return text;
}

MockLogEntry build_log_entry(const std::string& server_id, const MockRequestContext& context,
                             std::string_view request_body, const MockReply& reply,
                             std::chrono::steady_clock::time_point start,
                             const std::string& remote_addr) {
  MockLogEntry entry;
  entry.id = templates::random_uuid();
  entry.serverId = server_id;
  entry.timestamp = utc_timestamp_now();
  entry.method = context.method;
  entry.path = context.path;
  entry.query = context.rawQuery;
  entry.requestHeaders.insert(context.headers.begin(), context.headers.end());
  entry.requestBody = body_preview(request_body);
  entry.status = reply.fault ? 0 : reply.status;
  for (const auto& [name, value] : reply.headers) entry.responseHeaders[name] = value;
  if (!reply.fault) entry.responseBody = body_preview(reply.body);
  entry.durationMs =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
  entry.routeId = reply.routeId;
  entry.responseId = reply.responseId;
  entry.outcome = reply.fault ? "fault" : reply.outcome;
  entry.remoteAddr = remote_addr;
  return entry;
}

}  // namespace quorvelin::mock
