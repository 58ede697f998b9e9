// CRUD answers byte for byte: the items the store keeps are written exactly as the system's
// writer writes a parsed document (number forms, member order, escapes, nested values), whatever
// request put them there; and concurrent writers lose or double nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "crud_test_support.h"
#include "json/writer.h"

namespace quorvelin::testing {
namespace {

std::string pretty(const Json& value) {
  return json::to_text(value, json::Style::Pretty);
}

// Numbers in every form the reader takes, names that sort differently once escaped, escapes,
// non-ASCII text, nesting, and a repeated name (the last one counts).
constexpr const char* kTricky =
    R"({"id":7,"f":1.50,"e":1E2,"g":-0.0,"z":-0,"small":1e-7,"big":18446744073709551615,)"
    R"("neg":-9223372036854775808,"over":18446744073709551616,"a\"":1,"a#":2,"\u00e9":"caf\u00e9",)"
    R"("esc":"tab\there \"q\" \\ \/ \u0001 \ud83d\ude00","nest":{"z":[{"y":2,"b":null},[],{}],)"
    R"("a":true},"dup":1,"dup":2})";

TEST(CrudAnswers, StoredItemsAreWrittenAsTheWriterWritesTheParsedDocument) {
  HeadlessBackend backend;
  const std::string seed = std::string("[") + kTricky + R"(,5,"text",[1,{"b":1,"a":2}],null])";
  CrudServer server(backend, Json::array({crud_route("r", "/r", seed)}));
  const Json parsed = Json::parse(seed);

  EXPECT_EQ(server.send("GET", "/r").body, pretty(parsed));
  EXPECT_EQ(server.send("GET", "/r/7").body, pretty(parsed[0]));
  // One literal, so that the writer's form is pinned here too.
  EXPECT_EQ(server.send("GET", "/r?_limit=1&_page=4").body,
            "[\n  [\n    1,\n    {\n      \"a\": 2,\n      \"b\": 1\n    }\n  ]\n]");

  // Created, replaced and merged items come back in the same form, and so does the list.
  HttpResult created = server.send("POST", "/r", kTricky + std::string(" "));
  EXPECT_EQ(created.status, 409);
  Json body = Json::parse(kTricky);
  body.erase("id");
  created = server.send("POST", "/r", body.dump());
  ASSERT_EQ(created.status, 201) << created.body;
  Json expected = body;
  expected["id"] = 8;
  EXPECT_EQ(created.body, pretty(expected));
  EXPECT_EQ(server.send("GET", "/r/8").body, pretty(expected));

  HttpResult merged = server.send("PATCH", "/r/8", R"({"a#":[0.1],"a\"":{"k":1},"id":"x"})");
  expected["a#"] = Json::array({0.1});
  expected["a\""] = Json{{"k", 1}};
  EXPECT_EQ(merged.body, pretty(expected));
  HttpResult replaced = server.send("PUT", "/r/7", R"({"\u00e9":1,"a\"":2,"a":3})");
  const Json replacement = Json::parse(R"({"\u00e9":1,"a\"":2,"a":3,"id":7})");
  EXPECT_EQ(replaced.body, pretty(replacement));

  Json list = parsed;
  list[0] = replacement;
  list.push_back(expected);
  EXPECT_EQ(server.send("GET", "/r").body, pretty(list));
}

TEST(CrudAnswers, IdsFiltersAndSortReadTheStoredValues) {
  HeadlessBackend backend;
  const char* seed = R"([{"id":"a\"b","n":"line\nbreak","v":2.50},{"id":1.0,"n":"é","v":10},)"
                     R"({"id":"ü","n":{"b":1,"a":[2]},"v":-1e2}])";
  CrudServer server(backend, Json::array({crud_route("r", "/r", seed)}));
  // Ids are the text forms of the values: an escaped string, a float in the number form.
  EXPECT_EQ(server.json("GET", "/r/a%22b")["n"], "line\nbreak");
  EXPECT_EQ(server.json("GET", "/r/1.0")["n"], "é");
  EXPECT_EQ(server.json("GET", "/r/%C3%BC")["v"], -100.0);
  EXPECT_EQ(server.send("GET", "/r/1").status, 404);

  struct Case {
    const char* query;
    std::vector<std::string> names;  // the "n" members' JSON texts
  };
  const Case cases[] = {
      {"?n=line%0Abreak", {R"("line\nbreak")"}},
      {"?n=%C3%A9", {R"("é")"}},
      {"?n=%7B%22a%22%3A%5B2%5D%2C%22b%22%3A1%7D", {R"({"a":[2],"b":1})"}},
      {"?v=2.5", {R"("line\nbreak")"}},
      {"?q=%22A%22%3A%5B2", {R"({"a":[2],"b":1})"}},
      {"?_sort=v", {R"({"a":[2],"b":1})", R"("line\nbreak")", R"("é")"}},
  };
  for (const Case& c : cases) {
    Json list = server.json("GET", std::string("/r") + c.query);
    std::vector<std::string> names;
    for (const Json& item : list) names.push_back(item["n"].dump());
    EXPECT_EQ(names, c.names) << c.query;
  }
}

TEST(CrudAnswers, BodiesAreReadAsTheRequestContextReadsThem) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", "[]")}));
  // A byte that is no UTF-8 is read as U+FFFD, as everywhere else in the request.
  HttpResult created = server.send("POST", "/r", std::string("{\"s\":\"a\xff") + "b\"}");
  ASSERT_EQ(created.status, 201);
  EXPECT_EQ(Json::parse(created.body)["s"],
            "a\xEF\xBF\xBD"
            "b");
  // A form body is an object of texts; a repeated field keeps its last value.
  HttpResult form =
      server.send("POST", "/r", "b=1&a=x&b=2", {"Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(form.body, pretty(Json{{"a", "x"}, {"b", "2"}, {"id", 2}}));
  // Nesting deeper than documents may go is no JSON object.
  const std::string deep = R"({"a":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_EQ(server.send("POST", "/r", deep).status, 400);
  for (const char* refused : {"{\"a\":1} x", "{\"a\":01}", "{\"a\":\"\x01\"}", "{'a':1}"})
    EXPECT_EQ(server.send("POST", "/r", std::string(refused)).status, 400) << refused;
}

TEST(CrudAnswers, DeletedPlacesAndRepeatedIdsKeepOrderAndLookUps) {
  HeadlessBackend backend;
  std::string seed = R"([{"id":1,"n":"first"},{"id":1,"n":"second"})";
  for (int i = 2; i <= 40; ++i) seed += ",{\"id\":" + std::to_string(i) + "}";
  CrudServer server(backend, Json::array({crud_route("r", "/r", seed + "]")}));
  // Of two items with one id the first answers; once it goes, the second.
  EXPECT_EQ(server.json("GET", "/r/1")["n"], "first");
  ASSERT_EQ(server.send("DELETE", "/r/1").status, 204);
  EXPECT_EQ(server.json("GET", "/r/1")["n"], "second");
  // Deleting most items (the store closes up their places on the way) keeps the rest findable,
  // in order.
  for (int i = 2; i <= 40; ++i) {
    if (i % 5 != 0) {
      ASSERT_EQ(server.send("DELETE", "/r/" + std::to_string(i)).status, 204) << i;
    }
  }
  std::vector<int> ids;
  for (const Json& item : server.json("GET", "/r")) ids.push_back(item["id"]);
  EXPECT_EQ(ids, (std::vector<int>{1, 5, 10, 15, 20, 25, 30, 35, 40}));
  for (int id : ids) EXPECT_EQ(server.send("PATCH", "/r/" + std::to_string(id), "{}").status, 200);
  EXPECT_EQ(server.json("GET", "/r/1")["n"], "second");
  EXPECT_EQ(server.json("POST", "/r", "{}")["id"], 41);
}

// Clients at once on one collection: creates, merges of one item and deletes of one id each
// happen exactly once.
TEST(CrudAnswers, ConcurrentWritersLoseAndDoubleNothing) {
  HeadlessBackend backend;
  CrudServer server(backend,
                    Json::array({crud_route("r", "/r", R"([{"id":1},{"id":2},{"id":3}])")}));
  constexpr int kClients = 8;
  constexpr int kRounds = 12;
  std::atomic<int> deleted = 0;
  std::atomic<int> failures = 0;
  std::vector<std::set<std::int64_t>> created(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const std::string member = "c" + std::to_string(c);
      for (int i = 1; i <= kRounds; ++i) {
        HttpResult made = server.send("POST", "/r", R"({"by":")" + member + "\"}");
        if (made.status == 201)
          created[c].insert(Json::parse(made.body)["id"].get<std::int64_t>());
        else
          ++failures;
        // Each merge reads and writes item 1 whole: a lost one leaves an older count.
        if (server.send("PATCH", "/r/1", "{\"" + member + "\":" + std::to_string(i) + "}").status !=
            200)
          ++failures;
      }
      if (server.send("DELETE", "/r/2").status == 204) ++deleted;
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(deleted, 1);
  std::set<std::int64_t> all;
  for (const auto& mine : created) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kClients * kRounds));
  Json one = server.json("GET", "/r/1");
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(one["c" + std::to_string(c)], kRounds) << c;
  Json list = server.json("GET", "/r");
  EXPECT_EQ(list.size(), static_cast<std::size_t>(2 + kClients * kRounds));
  std::set<std::int64_t> listed;
  for (const Json& item : list) listed.insert(item["id"].get<std::int64_t>());
  EXPECT_EQ(listed.size(), list.size());  // no id twice
}

}  // namespace
}  // namespace quorvelin::testing
