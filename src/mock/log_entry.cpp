#include "mock/log_entry.h"

#include <cstdio>
#include <ctime>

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

std::string utc_timestamp_now() {
  auto now = std::chrono::system_clock::now();
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis % 1000));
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
