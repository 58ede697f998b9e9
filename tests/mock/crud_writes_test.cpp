// Creating, replacing, merging and deleting CRUD items through a running server.

#include <gtest/gtest.h>

#include "crud_test_support.h"
#include "mock/context.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Malformed text gives a discarded value instead of an exception, so the caller's comparison fails
// with its own message.
Json body_of(const HttpResult& result) {
  return Json::parse(result.body, nullptr, false);
}

// Gives an empty text when the body is no object or has no error member, which cannot equal any
// message expected here.
std::string error_of(const HttpResult& result) {
  Json body = body_of(result);
  return body.is_object() ? body.value("error", "") : "";
}

TEST(CrudCreate, NextIdFollowsTheLargestIntegerId) {
  struct Case {
    const char* seed;
    const char* id_field;
    Json expected;  // null: a UUID text
  };
  // The next id is the largest integer id plus one: 1, 5, 3 gives 6, and -7, -3 gives -2. One id
  // that is a text or a float, even 5.0, switches to a UUID, and so does 9223372036854775807,
  // where adding one would overflow a signed 64-bit integer. 18446744073709551615 lies outside
  // that range and is passed over, so counting starts at 1. Items without the id field, and items
  // that are no objects, do not count: with the field `code`, only 4 matters and the answer is 5.
  const Case cases[] = {
      {R"([{"id":1},{"id":5},{"id":3}])", "", 6},
      {R"([{"id":1},{"id":2.5}])", "", nullptr},
      {R"([{"id":1},{"id":"x"}])", "", nullptr},
      {R"([{"id":1},{"id":5.0}])", "", nullptr},
      {R"([{"id":-7},{"id":-3}])", "", -2},
      {R"([{"id":18446744073709551615}])", "", 1},
      {R"([{"id":9223372036854775807}])", "", nullptr},
      {R"([{"code":4},{"id":"x"},7])", "  code ", 5},
      {R"([{"name":"no id"}])", "", 1},
  };
  for (const Case& c : cases) {
    HeadlessBackend backend;
    CrudServer server(backend, Json::array({crud_route("r", "/r", c.seed, c.id_field)}));
    HttpResult created = server.send("POST", "/r", R"({"name":"new"})");
    ASSERT_EQ(created.status, 201) << c.seed << " " << created.body;
    EXPECT_EQ(created.header("content-type"), "application/json");
    Json item = body_of(created);
    // The table gives the field as "  code " with spaces around it, but the created item must
    // carry it under the trimmed name.
    const std::string field =
        std::string(c.id_field).find("code") != std::string::npos ? "code" : "id";
    EXPECT_EQ(item["name"], "new") << c.seed;
    if (c.expected.is_null()) {
      std::string id = item[field].get<std::string>();
      // A UUID text has 36 characters in groups of 8, 4, 4, 4 and 12. Index 14 is the first
      // character of the third group (8 + 1 + 4 + 1), which holds the version.
      EXPECT_EQ(id.size(), 36u) << c.seed;
      EXPECT_EQ(id[14], '4') << c.seed;
    } else {
      EXPECT_EQ(item[field], c.expected) << c.seed;
    }
    // The item is stored at the end and can be read back by its id.
    Json list = server.json("GET", "/r");
    EXPECT_EQ(list.back(), item) << c.seed;
  }
}

TEST(CrudCreate, ExplicitIdsConflictAsText) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", R"([{"id":5,"n":"five"}])")}));
  // Ids are compared in their text form, so the text "5" collides with the stored number 5.
  HttpResult conflict = server.send("POST", "/r", R"({"id":"5"})");
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(error_of(conflict), "Item '5' already exists");
  EXPECT_EQ(server.json("GET", "/r").size(), 1u);

  HttpResult created = server.send("POST", "/r", R"({"id":"abc","n":"text id"})");
  EXPECT_EQ(created.status, 201);
  EXPECT_EQ(server.json("GET", "/r/abc")["n"], "text id");
  // A text id among the ids makes the next one a UUID.
  EXPECT_TRUE(body_of(server.send("POST", "/r", "{}"))["id"].is_string());
}

TEST(CrudCreate, RefusesBodiesThatAreNotObjectsAndTakesForms) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", "[]")}));
  // "null", "7" and "[1,2]" are valid JSON and are still refused, because only an object can
  // become an item.
  for (const char* body : {"[1,2]", "\"text\"", "", "{broken", "null", "7"}) {
    HttpResult refused = server.send("POST", "/r", std::string(body));
    EXPECT_EQ(refused.status, 400) << body;
    EXPECT_EQ(error_of(refused), "Body must be a JSON object") << body;
  }
  HttpResult form = server.send("POST", "/r", "name=Jos%C3%A9&age=30",
                                {"Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(form.status, 201);
  // Form values stay texts, so age is "30" and not 30. The id 1 shows that the refused bodies
  // before it left no item behind.
  EXPECT_EQ(body_of(form), (Json{{"id", 1}, {"name", "José"}, {"age", "30"}}));
  EXPECT_EQ(server.json("GET", "/r").size(), 1u);
}

TEST(CrudUpdate, ReplaceAndMergeKeepTheId) {
  HeadlessBackend backend;
  CrudServer server(
      backend,
      Json::array({crud_route("r", "/r", R"([{"id":1,"a":1,"b":2},{"id":"2","a":1},7])")}));
  // A merge overwrites b, adds c and keeps a, while the id in the body is ignored.
  Json merged = server.json("PATCH", "/r/1", R"({"b":3,"id":99,"c":[1]})");
  // The inner braces around 1 build the array [1], not a plain number.
  EXPECT_EQ(merged, (Json{{"id", 1}, {"a", 1}, {"b", 3}, {"c", {1}}}));
  EXPECT_EQ(server.json("GET", "/r/1"), merged);

  Json replaced = server.json("put", "/r/2", R"({"b":5,"id":3})");
  // Unlike a merge, a replacement drops a, which the new body lacks. The id stays the stored text
  // "2": neither the 3 from the body nor a number made from the path.
  EXPECT_EQ(replaced, (Json{{"id", "2"}, {"b", 5}}));
  // The item keeps its place in the collection.
  Json list = server.json("GET", "/r");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], replaced);
  // The bare 7 has no id to be addressed by, yet it keeps its place when its neighbours are
  // written.
  EXPECT_EQ(list[2], 7);
  EXPECT_EQ(server.send("GET", "/r/3").status, 404);

  HttpResult not_object = server.send("PUT", "/r/1", "[1]");
  EXPECT_EQ(not_object.status, 400);
  EXPECT_EQ(error_of(not_object), "Body must be a JSON object");
  // The body is checked before the item is looked for.
  EXPECT_EQ(server.send("PATCH", "/r/404", "oops").status, 400);
  // The same path with a valid body gives 404, so the 400 above came from the body alone.
  HttpResult missing = server.send("PATCH", "/r/404", "{}");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(error_of(missing), "Item '404' not found");
}

TEST(CrudDelete, RemovesOnceThenNotFound) {
  HeadlessBackend backend;
  CrudServer server(backend,
                    Json::array({crud_route("r", "/r", R"([{"id":1},{"id":2},{"id":3}])")}));
  HttpResult deleted = server.send("DELETE", "/r/2");
  EXPECT_EQ(deleted.status, 204);
  EXPECT_EQ(deleted.body, "");
  EXPECT_EQ(deleted.headers.count("content-type"), 0u);
  HttpResult again = server.send("delete", "/r/2");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(error_of(again), "Item '2' not found");
  EXPECT_EQ(server.json("GET", "/r"), Json::parse(R"([{"id":1},{"id":3}])"));
  // The freed id is free again, and the next id still follows the largest.
  EXPECT_EQ(server.send("POST", "/r", R"({"id":2})").status, 201);
  // The ids are now 1, 3 and 2, so the largest is still 3 and the next is 4, although 2 was
  // created last.
  EXPECT_EQ(body_of(server.send("POST", "/r", "{}"))["id"], 4);
  ASSERT_EQ(server.send("DELETE", "/r/4").status, 204);
  ASSERT_EQ(server.send("DELETE", "/r/3").status, 204);
  // The next id comes from the items present, not from a running counter: with 4 and 3 gone, 2 is
  // the largest and 3 is given out again.
  EXPECT_EQ(body_of(server.send("POST", "/r", "{}"))["id"], 3);
}

TEST(CrudMethods, NotAllowedAnswers405) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", R"([{"id":1}])")}));
  struct Case {
    const char* method;
    const char* path;
    const char* error;
  };
  // The collection path refuses PUT and DELETE, and the item path refuses POST. Messages name the
  // method in capitals even when it was sent as "delete".
  const Case cases[] = {
      {"PUT", "/r", "Method PUT not allowed on this resource"},
      {"delete", "/r", "Method DELETE not allowed on this resource"},
      {"OPTIONS", "/r", "Method OPTIONS not allowed on this resource"},
      {"POST", "/r/1", "Method POST not allowed on this resource"},
      {"PURGE", "/r/1", "Method PURGE not allowed on this resource"},
  };
  for (const Case& c : cases) {
    // The body is a valid object and item 1 exists, so neither a 400 nor a 404 could take the
    // place of the 405.
    HttpResult result = server.send(c.method, c.path, std::string("{}"));
    EXPECT_EQ(result.status, 405) << c.method << " " << c.path;
    EXPECT_EQ(error_of(result), c.error) << c.method << " " << c.path;
  }
}

// {"name": "xx..."} of exactly `bytes` bytes.
std::string object_of_size(std::size_t bytes) {
  const std::string frame = R"({"name":""})";
  std::string body = frame;
  // The frame is 11 bytes long and its closing quote sits at index 9, so the filler lands between
  // the quotes: for 20 bytes, nine x. Sizes under 11 would wrap the unsigned subtraction.
  body.insert(body.size() - 2, std::string(bytes - frame.size(), 'x'));
  return body;
}

TEST(CrudWrites, BodiesOverWhatAParseMayHoldAre413AndChangeNothing) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", R"([{"id":1}])")}));
  // Both sizes follow the server's constant, but the message below spells out 16 MiB and has to
  // change along with it.
  const std::size_t limit = mock::kMaxJsonBodyBytes;
  const std::string over = object_of_size(limit + 1);
  const std::string expected = "Body is larger than the 16 MiB a CRUD write takes";
  // Spelling out std::pair in the first entry fixes the element type of the list; the bare braces
  // after it convert to that type.
  for (const auto& [method, path] : {std::pair{"POST", "/r"}, {"PUT", "/r/1"}, {"PATCH", "/r/1"}}) {
    HttpResult refused = server.send(method, path, over);
    EXPECT_EQ(refused.status, 413) << method;
    EXPECT_EQ(error_of(refused), expected) << method;
  }
  EXPECT_EQ(server.json("GET", "/r"), Json::parse(R"([{"id":1}])"));

  HttpCall create;  // a 16 MiB item takes a while in the unoptimised sanitizer build
  create.method = "POST";
  create.url = server.url("/r");
  create.headers = {"Content-Type: application/json"};
  // Exactly the limit is still accepted, while one byte more was refused above, so the bound is
  // inclusive and applies to the whole body, not to the name.
  create.body = object_of_size(limit);
  create.timeout = 120s;
  HttpResult at_limit = http_call(create);
  EXPECT_EQ(at_limit.status, 201);
  // The stored name must have the limit minus the 11 bytes of the frame, so nothing was cut off.
  // Taking a reference avoids copying a text of that size.
  EXPECT_EQ(body_of(at_limit)["name"].get_ref<const std::string&>().size(),
            limit - std::string(R"({"name":""})").size());
}

}  // namespace
}  // namespace quorvelin::testing
