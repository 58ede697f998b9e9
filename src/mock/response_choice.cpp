/*
 * Picks the response that answers a request and supplies headers for it. Rules are tried first,
 * and the route's mode decides only when none hold. Sequential mode keeps its position per route
 * id in the shared counters, under their lock; the other modes leave the counters alone. The CORS
 * helper adds only names the list lacks, so headers put there earlier win.
 */
#include "mock/response_choice.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "mock/random.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

// An operator other than "or" means that all rules must hold. An empty list would hold under "and"
// but not under "or", so the caller skips responses without rules.
bool rules_hold(const MockResponse& response, const MockRequestContext& context,
                const RegexCache* regexes) {
  auto holds = [&](const MockRule& rule) { return rule_matches(rule, context, regexes); };
  if (text::equals_ignoring_ascii_case(response.rulesOperator, "or"))
    return std::any_of(response.rules.begin(), response.rules.end(), holds);
  return std::all_of(response.rules.begin(), response.rules.end(), holds);
}

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

}  // namespace

const MockResponse* choose_response(SequenceCounters& counters, const MockRoute& route,
                                    const MockRequestContext& context, const RegexCache* regexes) {
  if (route.responses.empty()) return nullptr;
  // The first match in configured order wins, even in random or sequential mode.
  for (const MockResponse& response : route.responses)
    if (!response.rules.empty() && rules_hold(response, context, regexes)) return &response;

  std::vector<const MockResponse*> candidates;
  for (const MockResponse& response : route.responses)
    if (response.rules.empty()) candidates.push_back(&response);
  // When every response has rules and none held, all of them become candidates. The list is
  // therefore never empty below, which the size() - 1 and the modulo rely on.
  if (candidates.empty())
    for (const MockResponse& response : route.responses) candidates.push_back(&response);

  if (route.responseMode == "random") return candidates[draw_integer(0, candidates.size() - 1)];
  if (route.responseMode == "sequential") {
    auto guard = counters.lock();
    // A poisoned lock gives null, just as a route without responses does.
    if (!guard) return nullptr;
    // A route seen for the first time starts at 0.
    std::uint64_t& counter = (**guard)[route.id];
    // The modulo also covers a list that has shrunk since the last request: a stored 4 with 3
    // candidates picks index 1 and stores 2.
    const MockResponse* chosen = candidates[counter % candidates.size()];
    counter = (counter + 1) % candidates.size();
    return chosen;
  }
  // The default is sought among all responses, not just the candidates.
  for (const MockResponse& response : route.responses)
    if (response.isDefault) return &response;
  return candidates.front();
}

void add_cors_headers(const MockRequestContext& context, HeaderList& headers) {
  auto origin = context.headers.find("origin");
  auto requested = context.headers.find("access-control-request-headers");
  const std::array<std::pair<std::string_view, std::string>, 4> pairs{{
      {"Access-Control-Allow-Origin", origin != context.headers.end() ? origin->second : "*"},
      {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD"},
      {"Access-Control-Allow-Headers",
       requested != context.headers.end() ? requested->second : "*"},
      {"Access-Control-Max-Age", "86400"},
  }};
  for (const auto& [name, value] : pairs)
    if (!has_header(headers, name)) headers.emplace_back(std::string(name), value);
  // Browsers refuse credentials beside a wildcard origin, so this needs a request that names its
  // origin.
  if (origin != context.headers.end() && !has_header(headers, "Access-Control-Allow-Credentials"))
    headers.emplace_back("Access-Control-Allow-Credentials", "true");
  if (!has_header(headers, "Vary")) headers.emplace_back("Vary", "Origin");
}

std::string infer_content_type(std::string_view body, std::optional<std::string_view> file_path) {
  if (file_path) {
    // Without a dot the whole path counts as the extension, so "json" gives application/json, as
    // "a.b.JSON" does.
    std::size_t dot = file_path->rfind('.');
    std::string extension =
        text::ascii_lower(dot == std::string_view::npos ? *file_path : file_path->substr(dot + 1));
    static const std::array<std::pair<std::string_view, std::string_view>, 16> table{{
        {"json", "application/json"},
        {"js", "application/javascript"},
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"xml", "application/xml"},
        {"txt", kPlainText},
        {"md", kPlainText},
        {"csv", kPlainText},
        {"css", "text/css"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"pdf", "application/pdf"},
    }};
    for (const auto& [known, type] : table)
      if (known == extension) return std::string(type);
    return "application/octet-stream";
  }
  // The cut at 64 bytes may split a character, hence the repair. A body that opens with 64 or more
  // spaces counts as empty here.
  std::string head = text::to_valid_utf8(body.substr(0, 64));
  // Trimming the end as well changes none of the tests below.
  std::string_view start = text::trim_white_space(head);
  if (start.empty()) return std::string(kPlainText);
  if (start.front() == '{' || start.front() == '[') return "application/json";
  // Must come before the test for '<', which would take XML for HTML.
  if (start.starts_with("<?xml")) return "application/xml";
  if (start.front() == '<') return "text/html; charset=utf-8";
  return std::string(kPlainText);
}

}  // namespace quorvelin::mock
