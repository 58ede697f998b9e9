#pragma once
// Which route answers a request, with which path parameters, and whether a rule holds.
// Route patterns are compiled once per configuration snapshot; a request only splits and
// decodes its own path once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mock/context.h"
#include "records/mock_records.h"

namespace re2 {
class RE2;
}

namespace quorvelin::mock {

struct PatternSegment {
  // Template: literal text with "{name}" parameters inside one segment, as in "lists.{format}".
  enum class Kind { Wildcard, Parameter, Literal, Template } kind;
  std::string text;                       // the parameter's name, or the decoded literal
  std::vector<std::string> names;         // Template: its parameters, in order
  std::shared_ptr<const re2::RE2> regex;  // Template: the whole segment, anchored
};
using Pattern = std::vector<PatternSegment>;

// The pattern normalised, split and its literals decoded.
Pattern compile_pattern(std::string_view pattern);

std::vector<std::string_view> split_path_segments(std::string_view path);

struct PathMatch {
  TextMap params;
  std::uint32_t score = 0;
};

// `path_segments` are the request path's segments, already percent-decoded.
std::optional<PathMatch> match_pattern(const Pattern& pattern,
                                       const std::vector<std::string>& path_segments);
std::optional<PathMatch> match_route_path(std::string_view pattern, std::string_view path);

// A route as matching needs it, made once per configuration.
struct CompiledRoute {
  const MockRoute* route = nullptr;
  bool crud = false;
  bool any_method = false;  // empty or "ANY"
  std::string method;       // upper-cased
  Pattern collection;       // the route's path
  Pattern item;             // CRUD routes: the path followed by "/:__crud_id"
};

std::vector<CompiledRoute> compile_routes(const std::vector<MockRoute>& routes);

struct RouteMatch {
  const MockRoute* route = nullptr;
  TextMap params;
  std::optional<std::string> crudItemId;
};

// Scores every route; the first of the best-scored ones wins.
std::optional<RouteMatch> find_route(const std::vector<CompiledRoute>& routes,
                                     std::string_view method, std::string_view route_path);

// The compiled routes, indexed by the literal segments their paths begin with, so that a request
// scores only the routes that can match it. Chooses exactly as find_route over all of them.
class RouteTable {
 public:
  RouteTable() = default;
  explicit RouteTable(const std::vector<MockRoute>& routes);

  std::optional<RouteMatch> find(std::string_view method, std::string_view route_path) const;
  const std::vector<CompiledRoute>& routes() const { return routes_; }

 private:
  // One literal segment deeper than its parent; the routes whose leading literals end here.
  struct Node {
    std::unordered_map<std::string, std::uint32_t> children;
    std::vector<std::uint32_t> routes;  // ascending
  };
  std::vector<CompiledRoute> routes_;
  std::vector<Node> nodes_;  // the first is the root: routes that begin with no literal
};

// The regular expressions of a configuration's "regex" rules, compiled once; a pattern that
// does not compile is remembered as such.
class RegexCache {
 public:
  RegexCache();
  ~RegexCache();
  RegexCache(RegexCache&&) noexcept;
  RegexCache& operator=(RegexCache&&) noexcept;

  void add(const std::string& pattern);
  // Nothing when the pattern was never added; a regex that reports !ok() when it did not compile.
  const re2::RE2* find(const std::string& pattern) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<re2::RE2>> compiled_;
};

RegexCache compile_rule_regexes(const std::vector<MockRoute>& routes);

// `regexes` may be null; a pattern not in it is then compiled on the spot.
bool rule_matches(const MockRule& rule, const MockRequestContext& context,
                  const RegexCache* regexes = nullptr);

}  // namespace quorvelin::mock
