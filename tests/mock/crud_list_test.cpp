// Listing CRUD collections through a running server: filters, search, sorting and paging.

#include <gtest/gtest.h>

#include "crud_test_support.h"

namespace quorvelin::testing {
namespace {

// The ages mix the number 30 with the text "30", items 3 and 5 have no city and item 5 has no age
// either, so one seed reaches text filters, numeric sorting and missing members. The names differ
// in case and carry accented capitals for the folded search. Changing an item shifts the ids and
// totals expected in the query table and in the item and HEAD test.
constexpr const char* kPeople = R"([
  {"id": 1, "name": "Alice", "age": 30, "city": "Lisboa"},
  {"id": 2, "name": "bob", "age": "30", "city": "Porto"},
  {"id": 3, "name": "Ávila", "age": 9},
  {"id": 4, "name": "ÉMILE", "age": 10, "city": "Porto"},
  {"id": 5, "name": "alice", "tags": ["x"]}
])";

// A body that failed to parse is no array and comes out as an empty list, and an object without an
// id shows as -1. Items must be objects, because value() throws on anything else.
std::vector<int> ids_of(const Json& list) {
  std::vector<int> ids;
  if (!list.is_array()) return ids;
  for (const Json& item : list) ids.push_back(item.value("id", -1));
  return ids;
}

TEST(CrudList, QueryTable) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("people", "/people", kPeople)}));
  struct Case {
    const char* query;
    std::vector<int> ids;
    // Counts the items left after filtering but before paging: `_limit=2&_page=3` returns one item
    // and still reports 5.
    int total;
  };
  // Descending order is the whole ascending result reversed, ties included: by city, 3, 5, 1, 2, 4
  // becomes 4, 2, 1, 5, 3. A page starts at (page - 1) * limit, so limit 2 and page 2 skip two
  // items and give 3 and 4. With both values at 18446744073709551615 that product would wrap to 2
  // in 64 bits and wrongly start at item 3, hence the empty page expected there. A limit that does
  // not parse or does not fit means no limit, while 0 is a real limit and gives an empty page.
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5}, 5},
      // field filters: exact text form, numbers and strings alike, AND-combined
      {"?name=Alice", {1}, 1},
      {"?age=30", {1, 2}, 2},
      {"?city=Porto&age=10", {4}, 1},
      {"?nick=", {}, 0},
      {"?tags=%5B%22x%22%5D", {5}, 1},
      // free text over the item's JSON, Unicode case folded, member names included
      {"?q=ALICE", {1, 5}, 2},
      {"?q=%C3%A9mile", {4}, 1},
      {"?q=%C3%81VILA", {3}, 1},
      {"?q=name", {1, 2, 3, 4, 5}, 5},
      {"?q=", {1, 2, 3, 4, 5}, 5},
      {"?q=porto&age=10", {4}, 1},
      // sorting: missing first, numbers numerically, then texts by bytes
      {"?_sort=age", {5, 3, 4, 1, 2}, 5},
      {"?_sort=age&_order=DESC", {2, 1, 4, 3, 5}, 5},
      {"?_order=desc", {1, 2, 3, 4, 5}, 5},
      {"?_sort=name", {1, 5, 2, 3, 4}, 5},
      {"?_sort=city", {3, 5, 1, 2, 4}, 5},
      {"?_sort=city&_order=desc", {4, 2, 1, 5, 3}, 5},
      {"?_sort=city&_order=descending", {3, 5, 1, 2, 4}, 5},
      {"?_sort=nothing", {1, 2, 3, 4, 5}, 5},
      // paging
      {"?_limit=2&_page=2", {3, 4}, 5},
      {"?_limit=2&_page=3", {5}, 5},
      {"?_limit=2&_page=0", {1, 2}, 5},
      {"?_limit=2&_page=abc", {1, 2}, 5},
      {"?_limit=%2B2", {1, 2}, 5},
      {"?_page=2", {1, 2, 3, 4, 5}, 5},
      {"?_limit=abc", {1, 2, 3, 4, 5}, 5},
      {"?_limit=-1", {1, 2, 3, 4, 5}, 5},
      {"?_limit=+2", {1, 2, 3, 4, 5}, 5},  // "+" in a query is a space
      {"?_limit=", {1, 2, 3, 4, 5}, 5},
      {"?_limit=18446744073709551616", {1, 2, 3, 4, 5}, 5},
      {"?_limit=0", {}, 5},
      {"?_limit=2&_page=9", {}, 5},
      {"?_limit=18446744073709551615&_page=18446744073709551615", {}, 5},
      {"?_limit=18446744073709551615", {1, 2, 3, 4, 5}, 5},
      // all together: filter, sort, reverse, page
      {"?city=Porto&_sort=age&_order=desc&_limit=1&_page=2", {4}, 2},
  };
  // One server can serve the whole table because the requests only read; a case that wrote would
  // change the lists expected after it.
  for (const Case& c : cases) {
    HttpResult result = server.send("GET", std::string("/people") + c.query);
    ASSERT_EQ(result.status, 200) << c.query << " " << result.error;
    // Parsing without exceptions turns a malformed body into a mismatch reported with its query
    // instead of ending the test with a throw.
    EXPECT_EQ(ids_of(Json::parse(result.body, nullptr, false)), c.ids) << c.query;
    EXPECT_EQ(result.header("x-total-count"), std::to_string(c.total)) << c.query;
    EXPECT_EQ(result.header("access-control-expose-headers"), "X-Total-Count") << c.query;
  }
}

TEST(CrudList, SortsMixedMembersInOneOrderAndStaysUsable) {
  HeadlessBackend backend;
  // Missing, null and empty values share the empty text and stay in collection order as 4, 7, 10.
  // The numbers follow as -3, 2.5, 10. The others compare by the first byte of their text: `10`,
  // `A`, `[1]`, `b`, `true`, `{`.
  CrudServer server(backend, Json::array({crud_route("mixed", "/mixed", R"([
    {"id": 1, "k": "b"}, {"id": 2, "k": 10}, {"id": 3, "k": true}, {"id": 4},
    {"id": 5, "k": 2.5}, {"id": 6, "k": "10"}, {"id": 7, "k": null}, {"id": 8, "k": [1]},
    {"id": 9, "k": {"a": 1}}, {"id": 10, "k": ""}, {"id": 11, "k": -3}, {"id": 12, "k": "A"}
  ])")}));
  // Empty texts in collection order, numbers by value, the rest by the bytes of their text.
  EXPECT_EQ(ids_of(server.json("GET", "/mixed?_sort=k")),
            (std::vector<int>{4, 7, 10, 11, 5, 2, 6, 12, 8, 1, 3, 9}));
  // Items 4, 7 and 10 tie, so their coming back as 10, 7, 4 shows that ties are reversed too.
  EXPECT_EQ(ids_of(server.json("GET", "/mixed?_sort=k&_order=desc")),
            (std::vector<int>{9, 3, 1, 8, 12, 6, 2, 5, 11, 10, 7, 4}));
  EXPECT_EQ(server.json("GET", "/mixed").size(), 12u);
}

TEST(CrudList, StringMembersSortByBytes) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("s", "/s", R"([
    {"id": 1, "v": "9"}, {"id": 2, "v": "b"}, {"id": 3, "v": "10"}, {"id": 4, "v": "B"},
    {"id": 5, "v": "ba"}
  ])")}));
  // Digits inside strings are not read as numbers: "10" precedes "9" because 1 is the smaller
  // byte. "B" precedes "b", and "b" precedes the longer "ba".
  EXPECT_EQ(ids_of(server.json("GET", "/s?_sort=v")), (std::vector<int>{3, 1, 4, 2, 5}));
}

TEST(CrudList, NonArraySeedsListEmpty) {
  for (const char* seed : {"[]", "", "{\"id\": 1}", "not json", "[1, 2"}) {
    HeadlessBackend backend;
    CrudServer server(backend, Json::array({crud_route("e", "/e", seed)}));
    HttpResult result = server.send("GET", "/e");
    EXPECT_EQ(result.status, 200) << seed;
    EXPECT_EQ(result.body, "[]") << seed;
    EXPECT_EQ(result.header("x-total-count"), "0") << seed;
    // The id 1 expected below also shows that the lone object seed was not taken as an item, since
    // its id 1 would have made the next one 2.
    HttpResult created = server.send("POST", "/e", R"({"name":"first"})");
    EXPECT_EQ(created.status, 201) << seed;
    EXPECT_EQ(Json::parse(created.body)["id"], 1) << seed;
  }
}

TEST(CrudList, PrettyBodyAndHeadersOverServerHeaders) {
  HeadlessBackend backend;
  // The first two names clash with headers the CRUD answer sets itself, one of them padded with
  // spaces and in other letter case, so the override has to work on the trimmed name without
  // regard to case. The last one is disabled and must not be sent.
  Json headers =
      Json::array({Json{{"key", " X-Total-Count "}, {"value", "99"}, {"enabled", true}},
                   Json{{"key", "content-type"}, {"value", "text/plain"}, {"enabled", true}},
                   Json{{"key", "X-Served-By"}, {"value", "mock"}, {"enabled", true}},
                   Json{{"key", "X-Off"}, {"value", "no"}, {"enabled", false}}});
  CrudServer server(backend,
                    Json::array({crud_route("p", "/p", R"([{"id":1,"tags":[],"meta":{}}])")}),
                    Json{{"headers", headers}});
  HttpResult result = server.send("GET", "/p");
  EXPECT_EQ(result.status, 200);
  // Members come out sorted by name, so meta precedes tags although the seed has them the other
  // way round, and empty containers stay on one line.
  EXPECT_EQ(result.body, "[\n  {\n    \"id\": 1,\n    \"meta\": {},\n    \"tags\": []\n  }\n]");
  EXPECT_EQ(result.headers.count("x-total-count"), 1u);
  EXPECT_EQ(result.header("x-total-count"), "1");
  EXPECT_EQ(result.headers.count("content-type"), 1u);
  EXPECT_EQ(result.header("content-type"), "application/json");
  EXPECT_EQ(result.header("x-served-by"), "mock");
  EXPECT_EQ(result.headers.count("x-off"), 0u);

  // The log entry arrives as an event apart from the HTTP answer, so the test waits for it rather
  // than expecting it to be there already.
  auto log = backend.wait_event("mock://log", std::chrono::seconds(5));
  ASSERT_TRUE(log);
  EXPECT_EQ(log->value()["outcome"], "crud");
  EXPECT_EQ(log->value()["routeId"], "p");
}

TEST(CrudList, ReadsAnItemAndHeadWorks) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("people", "/people", kPeople)}));
  EXPECT_EQ(server.json("GET", "/people/4")["name"], "ÉMILE");
  // The method is matched without regard to case.
  EXPECT_EQ(server.json("get", "/people/4")["name"], "ÉMILE");
  EXPECT_EQ(server.send("HEAD", "/people/4").status, 200);
  EXPECT_EQ(server.send("HEAD", "/people").header("x-total-count"), "5");
  HttpResult missing = server.send("GET", "/people/42");
  EXPECT_EQ(missing.status, 404);
  // The id is quoted as it stood in the path, and the error is written in the same indented form
  // as the items.
  EXPECT_EQ(missing.body, "{\n  \"error\": \"Item '42' not found\"\n}");
  EXPECT_EQ(missing.header("content-type"), "application/json");
}

}  // namespace
}  // namespace quorvelin::testing
