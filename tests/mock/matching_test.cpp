// Pure tests of paths, contexts, route scores and rules.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "mock/context.h"
#include "mock/matcher.h"

namespace quorvelin::mock {
namespace {

// Feeds made-up requests, routes and rules straight to the matching code, with no server or
// network. Most tests are tables of inputs and expected results, run in a loop that names the
// failing row. Requests become contexts through one helper and routes are built by two others.
// Route lookups go through a helper that asks both the index and the full scan and expects them to
// agree, and a later test repeats that comparison over random route sets. The rule tests evaluate
// conditions against a context, both with and without regexes compiled beforehand.
MockRequestContext context_for(std::string method, std::string target, HeaderList fields = {},
                               std::string_view body = {}, std::string_view base = {}) {
  return build_request_context(
      MockRequestHead{std::move(method), std::move(target), std::move(fields)}, std::string(body),
      base);
}

TEST(NormalizeRoutePath, Table) {
  // Outer spaces, doubled slashes and a slash at the end go away, and everything from a question
  // mark on is dropped, even a later /b. A segment that is wholly {id} becomes :id. Empty braces
  // and braces within a longer segment stay as written.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"  /a//b/ ", "/a/b"},
      {"a/b/", "/a/b"},
      {"/a?x=1/b", "/a"},
      {"/users/{id}", "/users/:id"},
      {"/{}", "/{}"},
      {"//x///{a}//", "/x/:a"},
      {"/{name}.{ext}", "/{name}.{ext}"},
      {"/lists.{format}", "/lists.{format}"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(normalize_route_path(input), expected) << input;
}

TEST(RequestContext, BasePathTable) {
  // When the request lies outside the base path, route_path is the path just as it came. Inside,
  // it is the rest after the base, normalized.
  struct Case {
    const char* base;
    const char* target;
    bool inside;
    const char* route_path;
  };
  // The base is normalized first, so "api/" works as /api. It matches whole segments only, which
  // leaves /apiary out, and case counts. The path //api/users is outside too: its doubled slash is
  // not collapsed before the base is compared.
  const Case cases[] = {
      {"api/", "/api", true, "/"},
      {"/api", "/api/", true, "/"},
      {"/api", "/api/users//1/", true, "/users/1"},
      {"/api", "/apiary", false, "/apiary"},
      {"/api", "/API/users", false, "/API/users"},
      {"/api", "//api/users", false, "//api/users"},
      {"", "/x//y/", true, "/x/y"},
      {"/", "/x", true, "/x"},
      {"", "/users/{id}", true, "/users/:id"},
  };
  for (const auto& c : cases) {
    auto context = context_for("GET", c.target, {}, {}, c.base);
    EXPECT_EQ(context.inBasePath, c.inside) << c.base << " " << c.target;
    EXPECT_EQ(context.routePath, c.route_path) << c.base << " " << c.target;
  }
}

TEST(RequestContext, QueryHeadersAndCookies) {
  auto context = context_for(
      "GET", "/p?a=1&a=2&flag&=empty&sp=a+b%20c&&",
      {{"X-One", "a"}, {"x-one", "b"}, {"Cookie", " s = 1 ; junk; t=2; s=3 "}, {"Bad", "\xff"}});
  EXPECT_EQ(context.rawQuery, "a=1&a=2&flag&=empty&sp=a+b%20c&&");
  // The last of a repeated name wins.
  EXPECT_EQ(context.query.at("a"), "2");
  EXPECT_EQ(context.query.at("flag"), "");
  // The piece "=empty" has an empty name. The && at the end makes empty pieces later on, and they
  // must be skipped, or they would replace this value with an empty one.
  EXPECT_EQ(context.query.at(""), "empty");
  // Both a plus sign and %20 decode to a space.
  EXPECT_EQ(context.query.at("sp"), "a b c");
  EXPECT_EQ(context.headers.at("x-one"), "a, b");
  EXPECT_EQ(context.headers.at("bad"), "\xEF\xBF\xBD");
  // The piece "junk" has no equals sign and is dropped. Spaces around names and values are
  // trimmed, and the later s=3 replaces s=1.
  EXPECT_EQ(context.cookies.size(), 2u);
  EXPECT_EQ(context.cookies.at("s"), "3");
  EXPECT_EQ(context.cookies.at("t"), "2");

  // A question mark with nothing after it counts as no query, so the URL given to templates leaves
  // it out.
  auto lone = context_for("GET", "/p?");
  EXPECT_EQ(lone.rawQuery, "");
  EXPECT_EQ(build_template_context(lone)["request"]["url"], "/p");
}

TEST(RequestContext, BodyJsonForms) {
  // The charset after the semicolon must not keep the body from being read as a form.
  const HeaderList form{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
  auto parsed = context_for("POST", "/", form, "name=Jos%C3%A9&n=1&n=2");
  ASSERT_TRUE(parsed.bodyJson());
  // Form values stay strings, so n is "2" and not a number, and the last of the repeated fields is
  // kept.
  EXPECT_EQ(*parsed.bodyJson(), (Json{{"name", "José"}, {"n", "2"}}));

  // The media type is compared with its case here, so this body is not read as a form. As "a=1" is
  // no JSON either, there is no result.
  const HeaderList other_case{{"Content-Type", "Application/X-WWW-Form-Urlencoded"}};
  EXPECT_FALSE(context_for("POST", "/", other_case, "a=1").bodyJson());

  struct Case {
    const char* body;
    std::optional<Json> expected;
  };
  // The text null is a JSON value and differs from having no JSON at all, which is what empty,
  // blank or plain text gives. Text after a complete value makes the whole body count as not JSON.
  const Case cases[] = {
      {"null", Json(nullptr)},        {"", std::nullopt},
      {" \n ", std::nullopt},         {"{\"a\":1} x", std::nullopt},
      {"[1,2]", Json::array({1, 2})}, {"plain", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(context_for("POST", "/", {}, c.body).bodyJson(), c.expected) << c.body;
}

TEST(RequestContext, TemplateContext) {
  auto context = context_for("POST", "/api/x?y=1", {}, "a", "/api");
  Json request = build_template_context(context)["request"];
  // The path keeps the base path while the route has it removed: with the base /api, /api/x gives
  // the route /x.
  EXPECT_EQ(request["path"], "/api/x");
  EXPECT_EQ(request["route"], "/x");
  EXPECT_EQ(request["url"], "/api/x?y=1");
  EXPECT_EQ(request["body"], "a");
  EXPECT_EQ(request["rawBody"], "a");
  EXPECT_EQ(request["query"], (Json{{"y", "1"}}));
}

MockRoute plain(std::string id, std::string method, std::string path) {
  MockRoute route;
  route.id = std::move(id);
  route.enabled = true;
  route.method = std::move(method);
  route.path = std::move(path);
  return route;
}

// The method stays empty, so the route is not tied to a single one.
MockRoute crud(std::string id, std::string path) {
  MockRoute route = plain(std::move(id), "", std::move(path));
  route.kind = "crud";
  return route;
}

// Routes are compared by address and not by content. Both matches must therefore come from the
// same list of routes, or equal choices would seem to differ.
bool same_match(const std::optional<RouteMatch>& a, const std::optional<RouteMatch>& b) {
  if (!a || !b) return !a && !b;
  return a->route == b->route && a->params == b->params && a->crudItemId == b->crudItemId;
}

// The indexed choice, checked against the full scan's.
std::optional<RouteMatch> find(const std::vector<MockRoute>& routes, std::string method,
                               std::string path) {
  // Static because the returned match points at a route inside the table. The next call replaces
  // the table, so a match's route must not be used after another lookup.
  static RouteTable table;
  table = RouteTable(routes);
  std::optional<RouteMatch> indexed = table.find(method, path);
  EXPECT_TRUE(same_match(indexed, find_route(table.routes(), method, path)))
      << method << " " << path;
  return indexed;
}

TEST(FindRoute, ScoreTable) {
  struct Case {
    std::vector<MockRoute> routes;
    const char* method;
    const char* path;
    const char* expected;  // route id, or "" for no match
  };
  const std::vector<Case> cases = {
      {{plain("param", "GET", "/users/:id"), plain("me", "GET", "/users/me")},
       "GET",
       "/users/me",
       "me"},
      {{plain("me", "GET", "/users/me"), plain("param", "GET", "/users/:id")},
       "GET",
       "/users/me",
       "me"},
      {{plain("me", "GET", "/users/me"), plain("param", "GET", "/users/:id")},
       "GET",
       "/users/42",
       "param"},
      {{plain("any", "ANY", "/users"), plain("get", "GET", "/users")}, "GET", "/users", "get"},
      {{plain("get", "GET", "/users"), plain("any", "any", "/users")}, "POST", "/users", "any"},
      {{plain("first", "GET", "/x"), plain("second", "GET", "/x")}, "GET", "/x", "first"},
      {{plain("empty", "", "/x")}, "DELETE", "/x", "empty"},
      {{plain("lower", "get", "/x")}, "GET", "/x", "lower"},
      {{plain("wild", "GET", "/a/*/c")}, "GET", "/a/x/c", "wild"},
      {{plain("wild", "GET", "/a/*/c")}, "GET", "/a/c", ""},
      {{plain("wild", "GET", "/a/*/c")}, "GET", "/a/x/y/c", ""},
      {{plain("brace", "GET", "/users/{id}")}, "GET", "/users/7", "brace"},
      {{plain("cafe", "GET", "/café")}, "GET", "/caf%C3%A9", "cafe"},
      {{plain("case", "GET", "/Users")}, "GET", "/users", ""},
      {{plain("short", "GET", "/a")}, "GET", "/a/b", ""},
      {{plain("root", "GET", "/")}, "GET", "/a", ""},
      {{plain("root", "GET", "/")}, "GET", "/", "root"},
      {{[] {
         // The helper makes enabled routes, so this one is switched off before it goes into the
         // table. Its path and method fit, and yet it must not be chosen.
         auto r = plain("off", "GET", "/x");
         r.enabled = false;
         return r;
       }()},
       "GET",
       "/x",
       ""},
      {{crud("todos", "/todos"), plain("get", "GET", "/todos")}, "GET", "/todos", "get"},
      {{crud("todos", "/todos"), plain("get", "GET", "/todos")}, "POST", "/todos", "todos"},
      {{crud("todos", "/todos")}, "GET", "/todos/7/x", ""},
      {{plain("catch", "GET", "/files/*"), plain("full", "GET", "/files/:name")},
       "GET",
       "/files/a",
       "full"},
      // Parameters inside a segment score as a parameter: below the literal, above a wildcard.
      {{plain("format", "GET", "/lists.{format}")}, "GET", "/lists.json", "format"},
      {{plain("format", "GET", "/lists.{format}")}, "GET", "/lists.", ""},
      {{plain("format", "GET", "/lists.{format}")}, "GET", "/list.json", ""},
      {{plain("format", "GET", "/lists.{format}")}, "GET", "/lists.json/x", ""},
      {{plain("format", "GET", "/lists.{format}"), plain("json", "GET", "/lists.json")},
       "GET",
       "/lists.json",
       "json"},
      {{plain("wild", "GET", "/*/"), plain("format", "GET", "/lists.{format}")},
       "GET",
       "/lists.xml",
       "format"},
      {{plain("param", "GET", "/:name"), plain("format", "GET", "/lists.{format}")},
       "GET",
       "/lists.xml",
       "param"},
      {{plain("two", "GET", "/{name}.{ext}")}, "GET", "/a.b.c", "two"},
      {{plain("two", "GET", "/{name}.{ext}")}, "GET", "/abc", ""},
  };
  for (const auto& c : cases) {
    auto match = find(c.routes, c.method, c.path);
    EXPECT_EQ(match ? match->route->id : "", c.expected) << c.method << " " << c.path;
  }
}

TEST(FindRoute, ScoresAndParameters) {
  // A literal in the second place scores one more than a parameter there, which is why /users/me
  // wins over /users/:id in the table above.
  EXPECT_EQ(match_route_path("/users/me", "/users/me")->score, 7u);
  EXPECT_EQ(match_route_path("/users/:id", "/users/42")->score, 6u);
  // A score of zero is still a match. Only an empty result means that the path does not fit.
  EXPECT_EQ(match_route_path("/*", "/")->score, 0u);

  // A star at the end takes all the remaining segments, decoded and joined by slashes. It also
  // fits when nothing is left, and then its value is empty.
  auto files = match_route_path("/files/*", "/files/a/b%20c");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->params.at("*"), "a/b c");
  EXPECT_EQ(match_route_path("/files/*", "/files")->params.at("*"), "");

  // A CRUD route fits its own path and one segment more. That segment is the item id, and the
  // collection path itself gives none.
  auto item = find({crud("todos", "/todos")}, "PATCH", "/todos/7");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->crudItemId, "7");
  EXPECT_FALSE(find({crud("todos", "/todos")}, "GET", "/todos")->crudItemId);

  auto nested = find({crud("items", "/lists/:listId/items")}, "GET", "/lists/3/items/9");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->params.at("listId"), "3");
  // The item id is handed over only in its own field and must not appear among the route's
  // parameters.
  EXPECT_FALSE(nested->params.contains("__crud_id"));
  EXPECT_EQ(nested->crudItemId, "9");

  struct Inside {
    const char* pattern;
    const char* path;
    std::uint32_t score;
    std::map<std::string, std::string> params;
  };
  // With several parameters in a segment the earlier one stops at the first separator, so a.b.c
  // splits into "a" and "b.c". Values are decoded after the path is split, so op%2F1 is one
  // segment with the value op/1. Literal parts are compared decoded, and signs such as + and (
  // stand for themselves.
  const Inside inside[] = {
      {"/lists.{format}", "/lists.json", 3, {{"format", "json"}}},
      {"/reviews/{id}.{format}", "/reviews/7.xml", 6, {{"id", "7"}, {"format", "xml"}}},
      {"/{name}.{ext}", "/a.b.c", 3, {{"name", "a"}, {"ext", "b.c"}}},
      {"/v1/{name}:cancel", "/v1/op%2F1:cancel", 6, {{"name", "op/1"}}},
      {"/caf%C3%A9-{x}", "/café-%0A", 3, {{"x", "\n"}}},
      {"/a+{x}(", "/a+1(", 3, {{"x", "1"}}},
  };
  for (const auto& c : inside) {
    auto match = match_route_path(c.pattern, c.path);
    ASSERT_TRUE(match) << c.pattern << " " << c.path;
    EXPECT_EQ(match->score, c.score) << c.pattern;
    // Copied into an ordered map so that it can be compared with the expected one.
    const std::map<std::string, std::string> params(match->params.begin(), match->params.end());
    EXPECT_EQ(params, c.params) << c.pattern;
  }
  // Taken as a regex sign, the plus would allow the second a. As a literal it must not.
  EXPECT_FALSE(match_route_path("/a+{x}(", "/aa1("));

  // At the root there is no segment before the item id, so /5 has to give the item 5.
  auto root = find({crud("root", "/")}, "GET", "/5");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->crudItemId, "5");
}

TEST(FindRoute, IndexChoosesAsTheFullScanOverManyRouteSets) {
  // Paths built from few words, so that routes overlap, tie and shadow each other.
  const std::vector<std::string> words = {"a", "b", "users", "%61", ":id", ":x", "*", "", "b.{f}"};
  const std::vector<std::string> methods = {"GET", "post", "ANY", "", "DELETE", "*"};
  // The fixed seed makes each run draw the same routes and requests, so a failing set can be found
  // again by its number.
  std::mt19937 random(7);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  // Builds a path of up to three words. For a request, parameters and stars are replaced by "7"
  // and b.{f} by b.json, so that requests often fit the patterns. The encoded %61 stays, to meet
  // routes that spell it as "a", and an empty word makes a doubled slash.
  auto path_of = [&](bool pattern) {
    std::string path;
    const int depth = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < depth; ++i) {
      std::string word = pick(words);
      if (!pattern && (word.starts_with(':') || word == "*")) word = "7";
      if (!pattern && word == "b.{f}") word = "b.json";
      path += "/" + word;
    }
    // An empty path always becomes "/", and about one in five of the others gets a slash at its
    // end.
    return path.empty() || random() % 5 == 0 ? path + "/" : path;
  };
  for (int set = 0; set < 300; ++set) {
    std::vector<MockRoute> routes;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      // About a quarter of the routes are CRUD routes, and about one in six of all routes is
      // switched off, so the index must deal with both kinds as the scan does.
      MockRoute route = random() % 4 == 0
                            ? crud("c" + std::to_string(i), path_of(true))
                            : plain("r" + std::to_string(i), pick(methods), path_of(true));
      route.enabled = random() % 6 != 0;
      routes.push_back(std::move(route));
    }
    RouteTable table(routes);
    for (int request = 0; request < 20; ++request) {
      const std::string method = pick({"GET", "POST", "DELETE", "PATCH"});
      const std::string path = path_of(false);
      // The scan runs over the table's own routes, since the comparison is by address. In all, 300
      // sets with 20 requests each give 6000 comparisons.
      EXPECT_TRUE(same_match(table.find(method, path), find_route(table.routes(), method, path)))
          << "set " << set << ": " << method << " " << path;
    }
  }
}

TEST(RuleMatches, TargetsAndOperators) {
  auto context = context_for(
      "GET", "/api/users?q=Hi",
      {{"X-Mode", "fast"}, {"Cookie", "session=abc"}, {"Content-Type", "application/json"}},
      R"({"user":{"name":"Ana","tags":["a"]},"none":null})");
  // Set by hand, since no route is matched here that could supply parameters.
  context.params["id"] = "42";
  struct Case {
    const char* target;
    const char* key;
    const char* op;
    const char* value;
    bool holds;
  };
  // Header names ignore case and outer spaces, while query names keep their case. A JSON null in
  // the body does not count as existing. An absent value fails regex and contains, even with .* or
  // an empty text, but fulfils notEquals, notContains and notExists. An operator not known in that
  // spelling works as equals, and a target not known finds nothing. For the method, equals ignores
  // case but notEquals does not, so both hold for "get".
  const Case cases[] = {
      {"header", "X-MODE", "equals", "fast", true},
      {"header", " x-mode ", "contains", "as", true},
      {"query", "q", "equals", "Hi", true},
      {"query", "Q", "exists", "", false},
      {"param", "id", "equals", "42", true},
      {"cookie", "session", "notEquals", "abc", false},
      {"body", "$.user.name", "equals", "Ana", true},
      {"body", "user.name", "equals", "Ana", true},
      {"body", "$user.name", "equals", "Ana", true},
      {"body", "user", "equals", R"({"name":"Ana","tags":["a"]})", true},
      {"body", "none", "exists", "", false},
      {"body", "none", "notEquals", "x", true},
      {"body", "missing", "notContains", "x", true},
      {"body", "", "contains", "\"Ana\"", true},
      {"method", "", "equals", "get", true},
      {"method", "", "notEquals", "get", true},
      {"path", "", "regex", "^/api/", true},
      {"path", "", "regex", "(unbalanced", false},
      {"query", "absent", "regex", ".*", false},
      {"query", "q", "Equals", "Hi", true},
      {"query", "q", "", "Hi", true},
      {"Header", "x-mode", "exists", "", false},
      {"query", "absent", "notExists", "", true},
      {"query", "absent", "contains", "", false},
      {"query", "q", "contains", "", true},
  };
  for (const auto& c : cases) {
    MockRule rule{c.target, c.key, c.op, c.value};
    EXPECT_EQ(rule_matches(rule, context), c.holds)
        << c.target << " " << c.key << " " << c.op << " " << c.value;
  }
}

TEST(RuleMatches, PatternsBeyondTheBoundAreFalseAtOnce) {
  // Building the automaton of the long pattern takes about a minute.
  const MockRequestContext context = context_for("GET", "/" + std::string(100'000, 'a'));
  // The path does contain this many a's, so the pattern would match if it were run. The false
  // result can come only from its length.
  const MockRule too_long{"path", "", "regex", std::string(100'000, 'a')};
  // The slash and 4095 letters make 4096 characters, the longest pattern this test expects to be
  // accepted. It fits because a regex rule looks for a match anywhere in the path.
  const MockRule at_bound{"path", "", "regex", "/" + std::string(4095, 'a')};
  MockRoute route = plain("r", "GET", "/");
  MockResponse response;
  response.rules = {too_long, at_bound};
  route.responses.push_back(response);
  RegexCache cache = compile_rule_regexes({route});
  // Without a cache the rule has to handle its pattern itself, and with one it looks the pattern
  // up. The bound must hold either way.
  const RegexCache* const ways[] = {nullptr, &cache};
  for (const RegexCache* regexes : ways) {
    EXPECT_FALSE(rule_matches(too_long, context, regexes));
    EXPECT_TRUE(rule_matches(at_bound, context, regexes));
  }
}

TEST(RuleMatches, CachedRegexIsUsed) {
  MockRoute route = plain("r", "GET", "/");
  MockResponse response;
  response.rules.push_back({"path", "", "regex", "^/a+$"});
  route.responses.push_back(response);
  RegexCache cache = compile_rule_regexes({route});
  // The cache is keyed by the pattern's text, so a rule finds its regex by the same text it holds.
  ASSERT_NE(cache.find("^/a+$"), nullptr);
  EXPECT_TRUE(rule_matches(response.rules[0], context_for("GET", "/aaa"), &cache));
  // The end anchor refuses the b, so the cached regex must give a false result as well as a true
  // one.
  EXPECT_FALSE(rule_matches(response.rules[0], context_for("GET", "/ab"), &cache));
}

}  // namespace
}  // namespace quorvelin::mock
