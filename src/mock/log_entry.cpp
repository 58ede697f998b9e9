#include "mock/log_entry.h"

#include <algorithm>
#include <vector>

#include "json/number_form.h"
#include "json/writer.h"
#include "mock/template/random.h"
#include "text/utf8.h"

namespace quorvelin::mock {
namespace {

// The keys are appended by their known length: an entry is written for every request served.
using namespace std::string_view_literals;

// What an entry shows of a body: a view of its text, then a note.
struct PreviewParts {
  std::string_view text;
  std::string note;
};

std::optional<PreviewParts> preview_parts(std::string_view body) {
  if (body.empty()) return std::nullopt;
  if (!text::is_valid_utf8(body))
    return PreviewParts{{}, "[binary data, " + std::to_string(body.size()) + " bytes]"};
  if (body.size() <= kPreviewLimit) return PreviewParts{body, {}};
  std::size_t cut = kPreviewLimit;
  // Step back over continuation bytes to the start of the character that crosses the limit.
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  return PreviewParts{body.substr(0, cut), "\n\xE2\x80\xA6 [truncated, " +
                                               std::to_string(body.size()) + " bytes total]"};
}

void append_preview(std::string& out, std::string_view body) {
  auto parts = preview_parts(body);
  if (!parts) {
    out += "null";
    return;
  }
  out.push_back('"');
  json::append_string_contents(out, parts->text);
  json::append_string_contents(out, parts->note);
  out.push_back('"');
}

void append_optional(std::string& out, const std::optional<std::string>& text) {
  if (text)
    json::append_string(out, *text);
  else
    out += "null"sv;
}

using NamedText = std::pair<std::string_view, std::string_view>;

// Name-value pairs as a JSON object in ascending byte order of their names; of pairs with the
// same name, the last one given.
void append_header_object(std::string& out, std::vector<NamedText> pairs) {
  // The few headers of a usual request are put in order in place; a stable sort of the library
  // would first take a buffer for them.
  constexpr std::size_t kFewHeaders = 16;
  if (pairs.size() <= kFewHeaders) {
    for (std::size_t i = 1; i < pairs.size(); ++i)
      for (std::size_t j = i; j > 0 && pairs[j].first < pairs[j - 1].first; --j)
        std::swap(pairs[j], pairs[j - 1]);
  } else {
    std::ranges::stable_sort(pairs, {}, &NamedText::first);
  }
  out.push_back('{');
  bool first = true;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i + 1 < pairs.size() && pairs[i + 1].first == pairs[i].first) continue;
    if (!first) out.push_back(',');
    first = false;
    json::append_string(out, pairs[i].first);
    out.push_back(':');
    json::append_string(out, pairs[i].second);
  }
  out.push_back('}');
}

template <class Pairs>
std::vector<NamedText> header_views(const Pairs& pairs) {
  std::vector<NamedText> views;
  views.reserve(pairs.size());
  for (const auto& [name, value] : pairs) views.emplace_back(name, value);
  return views;
}

// Room for the entry's text: its parts plus the keys, so that it is written without regrowing.
std::size_t expected_size(const MockRequestContext& context, const MockReply& reply) {
  std::size_t size = 512 + context.path.size() + context.rawQuery.size() +
                     std::min(context.rawBody().size(), kPreviewLimit) +
                     std::min(reply.body.size(), kPreviewLimit);
  for (const auto& [name, value] : context.headers) size += name.size() + value.size() + 6;
  for (const auto& [name, value] : reply.headers) size += name.size() + value.size() + 6;
  return size;
}

}  // namespace

std::string_view FixedBodyPreview::json() const {
  std::call_once(made_, [this] { append_preview(json_, body_); });
  return json_;
}

std::optional<std::string> body_preview(std::string_view body) {
  auto parts = preview_parts(body);
  if (!parts) return std::nullopt;
  std::string preview;
  preview.reserve(parts->text.size() + parts->note.size());
  preview.append(parts->text).append(parts->note);
  return preview;
}

// By calendar arithmetic and digits alone: the C library's conversion takes a process-wide lock
// that every server thread logging a request would queue on, and its formatting is slow.
std::string utc_timestamp_now() {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  std::string text = "0000-00-00T00:00:00.000Z";
  // Writes `value` in `width` digits from position `at`.
  auto put = [&text](std::size_t at, std::size_t width, long long value) {
    for (std::size_t i = at + width; i-- > at; value /= 10)
      text[i] = static_cast<char>('0' + value % 10);
  };
  put(0, 4, int(date.year()));
  put(5, 2, unsigned(date.month()));
  put(8, 2, unsigned(date.day()));
  put(11, 2, time.hours().count());
  put(14, 2, time.minutes().count());
  put(17, 2, time.seconds().count());
  put(20, 3, time.subseconds().count());
  return text;
}

std::string log_entry_json(std::string_view server_id, const MockRequestContext& context,
                           const MockReply& reply, std::chrono::steady_clock::time_point start,
                           std::string_view remote_addr) {
  const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::string out;
  out.reserve(expected_size(context, reply));
  out += "{\"id\":"sv;
  json::append_string(out, templates::random_uuid());
  out += ",\"serverId\":"sv;
  json::append_string(out, server_id);
  out += ",\"timestamp\":"sv;
  json::append_string(out, utc_timestamp_now());
  out += ",\"method\":"sv;
  json::append_string(out, context.method);
  out += ",\"path\":"sv;
  json::append_string(out, context.path);
  out += ",\"query\":"sv;
  json::append_string(out, context.rawQuery);
  out += ",\"requestHeaders\":"sv;
  append_header_object(out, header_views(context.headers));
  out += ",\"requestBody\":"sv;
  append_preview(out, context.rawBody());
  out += ",\"status\":"sv;
  json::append_unsigned(out, reply.fault ? 0 : reply.status);
  out += ",\"responseHeaders\":"sv;
  append_header_object(out, header_views(reply.headers));
  out += ",\"responseBody\":"sv;
  if (reply.fault)
    out += "null"sv;
  else if (reply.fixedBodyPreview)
    out += reply.fixedBodyPreview->json();
  else
    append_preview(out, reply.body);
  out += ",\"durationMs\":"sv;
  json::append_unsigned(out, static_cast<std::uint64_t>(duration.count()));
  out += ",\"routeId\":"sv;
  append_optional(out, reply.routeId);
  out += ",\"responseId\":"sv;
  append_optional(out, reply.responseId);
  out += ",\"outcome\":"sv;
  json::append_string(out, reply.fault ? std::string_view("fault") : reply.outcome);
  out += ",\"remoteAddr\":"sv;
  json::append_string(out, remote_addr);
  out.push_back('}');
  return out;
}

}  // namespace quorvelin::mock
