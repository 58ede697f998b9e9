#include "mock/matcher.h"

#include <re2/re2.h>

#include <algorithm>

#include "mock/strings.h"
#include "mock/template/template.h"
#include "text/ascii.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

constexpr std::string_view kCrudIdParameter = "__crud_id";

std::vector<std::string> decoded_segments(std::string_view path) {
  std::vector<std::string> segments;
  for (std::string_view segment : split_path_segments(path))
    segments.push_back(percent_decode_segment(segment));
  return segments;
}

bool method_matches(const CompiledRoute& route, std::string_view method, std::uint32_t& bonus) {
  bool same = text::equals_ignoring_ascii_case(route.method, method);
  if (route.any_method) {
    bonus = same ? 1 : 0;
    return true;
  }
  bonus = 1;
  return same;
}

// Building the automaton of a long pattern takes the matching thread for seconds (it grows with
// about the square of the pattern's size): beyond these, a pattern is false as an invalid one is.
constexpr std::size_t kMaxRulePatternBytes = 4096;
constexpr int kMaxRuleProgramSize = 50'000;

std::unique_ptr<re2::RE2> compile_regex(const std::string& pattern) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  auto unusable = [&] { return std::make_unique<re2::RE2>("(", options); };
  if (pattern.size() > kMaxRulePatternBytes) return unusable();
  auto regex = std::make_unique<re2::RE2>(pattern, options);
  if (regex->ok() && regex->ProgramSize() > kMaxRuleProgramSize) return unusable();
  return regex;
}

std::optional<std::string> actual_value(const MockRule& rule, std::string_view key,
                                        const MockRequestContext& context) {
  auto from = [](const TextMap& map, const std::string& name) -> std::optional<std::string> {
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
  };
  const std::string& target = rule.target;
  if (target == "header") return from(context.headers, text::ascii_lower(key));
  if (target == "query") return from(context.query, std::string(key));
  if (target == "param") return from(context.params, std::string(key));
  if (target == "cookie") return from(context.cookies, std::string(key));
  if (target == "method") return context.method;
  if (target == "path") return context.path;
  if (target != "body") return std::nullopt;
  if (key.empty()) return context.bodyText;
  const auto& body = context.bodyJson();
  if (!body) return std::nullopt;
  while (key.starts_with("$.")) key.remove_prefix(2);
  while (key.starts_with("$")) key.remove_prefix(1);
  const Json* found = templates::lookup_path(*body, key);
  if (!found || found->is_null()) return std::nullopt;
  return templates::value_to_string(*found);
}

}  // namespace

std::vector<std::string_view> split_path_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  while (!path.empty()) {
    std::size_t end = path.find('/');
    if (end != 0) segments.push_back(path.substr(0, end));
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return segments;
}

namespace {

// A segment holding "{name}" parameters among literal text, or nothing when it holds none. Each
// parameter takes at least one character, as few as let the rest match; the regular expression
// matches bytes in linear time, whatever the segment.
std::optional<PatternSegment> template_segment(std::string_view segment) {
  PatternSegment compiled{PatternSegment::Kind::Template, std::string(segment)};
  std::string expression;
  std::size_t literal_from = 0;
  for (std::size_t open = segment.find('{'); open != std::string_view::npos;
       open = segment.find('{', open + 1)) {
    std::size_t close = segment.find_first_of("{}", open + 1);
    if (close == std::string_view::npos) break;
    if (segment[close] == '{' || close == open + 1) continue;
    expression += re2::RE2::QuoteMeta(
        percent_decode_segment(segment.substr(literal_from, open - literal_from)));
    expression += "(.+?)";
    compiled.names.emplace_back(segment.substr(open + 1, close - open - 1));
    literal_from = close + 1;
    open = close;
  }
  if (compiled.names.empty()) return std::nullopt;
  expression += re2::RE2::QuoteMeta(percent_decode_segment(segment.substr(literal_from)));
  re2::RE2::Options options;
  options.set_encoding(re2::RE2::Options::EncodingLatin1);
  options.set_dot_nl(true);
  options.set_log_errors(false);
  compiled.regex = std::make_shared<const re2::RE2>(expression, options);
  return compiled;
}

bool match_template(const PatternSegment& segment, const std::string& text, TextMap& params) {
  const std::size_t groups = segment.names.size();
  std::vector<re2::StringPiece> values(groups + 1);
  if (!segment.regex->ok() || !segment.regex->Match(text, 0, text.size(), re2::RE2::ANCHOR_BOTH,
                                                    values.data(), static_cast<int>(values.size())))
    return false;
  for (std::size_t i = 0; i < groups; ++i)
    params[segment.names[i]] = std::string(values[i + 1].data(), values[i + 1].size());
  return true;
}

}  // namespace

Pattern compile_pattern(std::string_view pattern) {
  Pattern compiled;
  std::string normal = normalize_route_path(pattern);
  for (std::string_view segment : split_path_segments(normal)) {
    if (segment == "*")
      compiled.push_back({PatternSegment::Kind::Wildcard, "*"});
    else if (segment.starts_with(':'))
      compiled.push_back({PatternSegment::Kind::Parameter, std::string(segment.substr(1))});
    else if (auto templated = template_segment(segment))
      compiled.push_back(std::move(*templated));
    else
      compiled.push_back({PatternSegment::Kind::Literal, percent_decode_segment(segment)});
  }
  return compiled;
}

std::optional<PathMatch> match_pattern(const Pattern& pattern,
                                       const std::vector<std::string>& path) {
  PathMatch match;
  const std::size_t n = path.size();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const PatternSegment& segment = pattern[i];
    if (segment.kind == PatternSegment::Kind::Wildcard && i + 1 == pattern.size()) {
      std::string rest;
      for (std::size_t j = i; j < n; ++j) {
        if (j > i) rest.push_back('/');
        rest.append(path[j]);
      }
      match.params["*"] = std::move(rest);
      return match;
    }
    if (i >= n) return std::nullopt;
    switch (segment.kind) {
      case PatternSegment::Kind::Wildcard:
        match.score += 1;
        break;
      case PatternSegment::Kind::Parameter:
        match.params[segment.text] = path[i];
        match.score += 2;
        break;
      // Scored as the parameter it holds: below a literal, above a wildcard.
      case PatternSegment::Kind::Template:
        if (!match_template(segment, path[i], match.params)) return std::nullopt;
        match.score += 2;
        break;
      case PatternSegment::Kind::Literal:
        if (segment.text != path[i]) return std::nullopt;
        match.score += 3;
        break;
    }
  }
  if (pattern.size() < n) return std::nullopt;
  match.score += 1;
  return match;
}

std::optional<PathMatch> match_route_path(std::string_view pattern, std::string_view path) {
  return match_pattern(compile_pattern(pattern), decoded_segments(path));
}

std::vector<CompiledRoute> compile_routes(const std::vector<MockRoute>& routes) {
  std::vector<CompiledRoute> compiled;
  compiled.reserve(routes.size());
  for (const MockRoute& route : routes) {
    CompiledRoute entry;
    entry.route = &route;
    entry.crud = route.kind == "crud";
    entry.method = text::ascii_upper(route.method);
    entry.any_method = route.method.empty() || entry.method == "ANY";
    entry.collection = compile_pattern(route.path);
    if (entry.crud) {
      std::string base = normalize_route_path(route.path);
      while (base.ends_with('/')) base.pop_back();
      entry.item = compile_pattern(base + "/:" + std::string(kCrudIdParameter));
    }
    compiled.push_back(std::move(entry));
  }
  return compiled;
}

namespace {

// The best route so far; a later route must score higher to replace it.
class BestRoute {
 public:
  BestRoute(std::string_view method, const std::vector<std::string>& path)
      : method_(method), path_(path) {}

  void consider(const CompiledRoute& route) {
    if (!route.route->enabled) return;
    if (route.crud) {
      if (auto match = match_pattern(route.collection, path_)) {
        take(route, std::move(*match), 2 * match->score, std::nullopt);
      } else if (auto item = match_pattern(route.item, path_)) {
        auto id = item->params.extract(std::string(kCrudIdParameter));
        take(route, std::move(*item), 2 * item->score, std::move(id.mapped()));
      }
      return;
    }
    std::uint32_t bonus = 0;
    if (!method_matches(route, method_, bonus)) return;
    if (auto match = match_pattern(route.collection, path_))
      take(route, std::move(*match), bonus + 2 * match->score, std::nullopt);
  }

  std::optional<RouteMatch> result() && { return std::move(best_); }

 private:
  void take(const CompiledRoute& route, PathMatch match, std::uint32_t score,
            std::optional<std::string> item_id) {
    if (best_ && score <= best_score_) return;
    best_ = RouteMatch{route.route, std::move(match.params), std::move(item_id)};
    best_score_ = score;
  }

  std::string_view method_;
  const std::vector<std::string>& path_;
  std::optional<RouteMatch> best_;
  std::uint32_t best_score_ = 0;
};

}  // namespace

std::optional<RouteMatch> find_route(const std::vector<CompiledRoute>& routes,
                                     std::string_view method, std::string_view route_path) {
  const std::vector<std::string> path = decoded_segments(route_path);
  BestRoute best(method, path);
  for (const CompiledRoute& route : routes) best.consider(route);
  return std::move(best).result();
}

RouteTable::RouteTable(const std::vector<MockRoute>& routes)
    : routes_(compile_routes(routes)), nodes_(1) {
  for (std::uint32_t i = 0; i < routes_.size(); ++i) {
    // The item path of a CRUD route begins as its collection path does.
    std::uint32_t node = 0;
    for (const PatternSegment& segment : routes_[i].collection) {
      if (segment.kind != PatternSegment::Kind::Literal) break;
      auto [child, added] = nodes_[node].children.try_emplace(
          segment.text, static_cast<std::uint32_t>(nodes_.size()));
      if (added) nodes_.emplace_back();
      node = child->second;
    }
    nodes_[node].routes.push_back(i);
  }
}

std::optional<RouteMatch> RouteTable::find(std::string_view method,
                                           std::string_view route_path) const {
  const std::vector<std::string> path = decoded_segments(route_path);
  // A route can match only when its leading literals begin the path: those on the walk down.
  std::vector<std::uint32_t> candidates = nodes_[0].routes;
  std::uint32_t node = 0;
  for (const std::string& segment : path) {
    auto child = nodes_[node].children.find(segment);
    if (child == nodes_[node].children.end()) break;
    node = child->second;
    const std::vector<std::uint32_t>& here = nodes_[node].routes;
    candidates.insert(candidates.end(), here.begin(), here.end());
  }
  // Ties go to the route listed first, as in the full scan.
  std::sort(candidates.begin(), candidates.end());
  BestRoute best(method, path);
  for (std::uint32_t i : candidates) best.consider(routes_[i]);
  return std::move(best).result();
}

RegexCache::RegexCache() = default;
RegexCache::~RegexCache() = default;
RegexCache::RegexCache(RegexCache&&) noexcept = default;
RegexCache& RegexCache::operator=(RegexCache&&) noexcept = default;

void RegexCache::add(const std::string& pattern) {
  if (!compiled_.contains(pattern)) compiled_.emplace(pattern, compile_regex(pattern));
}

const re2::RE2* RegexCache::find(const std::string& pattern) const {
  auto it = compiled_.find(pattern);
  return it == compiled_.end() ? nullptr : it->second.get();
}

RegexCache compile_rule_regexes(const std::vector<MockRoute>& routes) {
  RegexCache cache;
  for (const MockRoute& route : routes)
    for (const MockResponse& response : route.responses)
      for (const MockRule& rule : response.rules)
        if (rule.operator_ == "regex") cache.add(rule.value);
  return cache;
}

bool rule_matches(const MockRule& rule, const MockRequestContext& context,
                  const RegexCache* regexes) {
  std::string_view key = text::trim_white_space(rule.key);
  std::optional<std::string> actual = actual_value(rule, key, context);
  const std::string& op = rule.operator_;
  const std::string& value = rule.value;
  if (op == "exists") return actual.has_value();
  if (op == "notExists") return !actual.has_value();
  if (op == "contains") return actual && actual->find(value) != std::string::npos;
  if (op == "notContains") return !actual || actual->find(value) == std::string::npos;
  if (op == "notEquals") return !actual || *actual != value;
  if (op == "regex") {
    if (!actual) return false;
    const re2::RE2* regex = regexes ? regexes->find(value) : nullptr;
    std::unique_ptr<re2::RE2> local;
    if (!regex) {
      local = compile_regex(value);
      regex = local.get();
    }
    return regex->ok() && re2::RE2::PartialMatch(*actual, *regex);
  }
  if (!actual) return false;
  if (rule.target == "method") return text::equals_ignoring_ascii_case(*actual, value);
  return *actual == value;
}

}  // namespace quorvelin::mock
