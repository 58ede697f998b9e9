#include "records/http_records.h"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

// A complete request; cases change one thing in it.
Json valid_request() {
  return Json::parse(R"({
    "id": "r1", "url": "http://127.0.0.1/", "method": "GET",
    "headers": [{"key": "A", "value": "1", "enabled": true}],
    "params": [], "bodyType": "none", "bodyParams": [],
    "auth": {"type": "none"}, "followRedirects": true
  })");
}

std::string request_error(const Json& value) {
  auto decoded = http_request_from_json(value);
  return decoded ? "" : decoded.error();
}

TEST(HttpRequestRecord, DecodesWithOptionalFieldsAbsent) {
  auto request = http_request_from_json(valid_request());
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->id, "r1");
  EXPECT_FALSE(request->bodyContent);
  EXPECT_FALSE(request->certificate);
  ASSERT_EQ(request->headers.size(), 1u);
  EXPECT_FALSE(request->headers[0].filePath);
  EXPECT_TRUE(request->followRedirects);
}

TEST(HttpRequestRecord, ErrorTexts) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"auth null", [](Json& j) { j["auth"] = nullptr; },
       "invalid type: null, expected struct Auth"},
      {"headers null", [](Json& j) { j["headers"] = nullptr; },
       "invalid type: null, expected a sequence"},
      {"headers as object", [](Json& j) { j["headers"] = Json::object(); },
       "invalid type: map, expected a sequence"},
      {"id and url numbers: id comes first in key order",
       [](Json& j) {
         j["url"] = 5;
         j["id"] = 6;
       },
       "invalid type: integer `6`, expected a string"},
      {"url and method missing: declaration order",
       [](Json& j) {
         j.erase("method");
         j.erase("url");
       },
       "missing field `url`"},
      {"Id instead of id",
       [](Json& j) {
         j.erase("id");
         j["Id"] = "r1";
       },
       "missing field `id`"},
      {"header without enabled",
       [](Json& j) { j["params"] = Json::parse(R"([{"key":"a","value":"b"}])"); },
       "missing field `enabled`"},
      {"enabled as a string",
       [](Json& j) {
         j["bodyParams"] = Json::parse(R"([{"key":"a","value":"b","enabled":"true"}])");
       },
       "invalid type: string \"true\", expected a boolean"},
      {"header element a string", [](Json& j) { j["headers"] = Json::parse(R"(["a"])"); },
       "invalid type: string \"a\", expected struct KeyValuePair"},
      {"certificate without path", [](Json& j) { j["certificate"] = Json::object(); },
       "missing field `path`"},
      {"certificate a number", [](Json& j) { j["certificate"] = 1.5; },
       "invalid type: floating point `1.5`, expected struct Certificate"},
      {"bodyContent a boolean", [](Json& j) { j["bodyContent"] = false; },
       "invalid type: boolean `false`, expected a string"},
      {"auth without type", [](Json& j) { j["auth"] = Json::object(); }, "missing field `type`"},
      {"unknown keys anywhere are ignored",
       [](Json& j) {
         j["extra"] = nullptr;
         j["auth"]["zzz"] = Json::array();
       },
       ""},
      {"certificate null is nothing", [](Json& j) { j["certificate"] = nullptr; }, ""},
  };
  for (const auto& c : cases) {
    Json request = valid_request();
    c.change(request);
    EXPECT_EQ(request_error(request), c.error) << c.name;
  }
}

TEST(HttpRequestRecord, NotAnObjectOrArray) {
  EXPECT_EQ(request_error(Json("text")),
            "invalid type: string \"text\", expected struct HttpRequest");
  EXPECT_EQ(request_error(Json::object()), "missing field `id`");
}

TEST(KeyValuePairRecord, ObjectAndArrayForms) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"key":"a","value":"b","enabled":true})", ""},
      {R"({"key":"a","value":"b","enabled":true,"filePath":null,"type":null})", ""},
      {R"(["a","b",true,null,null])", ""},
      {R"(["a","b",true])", "invalid length 3, expected struct KeyValuePair with 5 elements"},
      {R"(["a","b",true,null,null,1])", "invalid length 6, expected fewer elements in array"},
      // A bad element before the end is reported ahead of the short length.
      {R"(["a",2])", "invalid type: integer `2`, expected a string"},
      {R"([])", "invalid length 0, expected struct KeyValuePair with 5 elements"},
      {R"({})", "missing field `key`"},
      {R"({"key":"a","value":"b","enabled":true,"fileContent":5})",
       "invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    auto decoded = key_value_pair_from_json(Json::parse(c.json));
    EXPECT_EQ(decoded ? "" : decoded.error(), c.error) << c.json;
  }
  auto from_array = key_value_pair_from_json(Json::parse(R"(["k","v",false,"/f","file"])"));
  ASSERT_TRUE(from_array);
  EXPECT_EQ(from_array->filePath, "/f");
  EXPECT_EQ(from_array->type, "file");
  EXPECT_FALSE(from_array->enabled);
  auto picked = key_value_pair_from_json(Json::parse(
      R"({"key":"f","value":"a.png","enabled":true,"fileContent":"QQ==","fileContentType":"image/png"})"));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->fileContent, "QQ==");
  EXPECT_EQ(picked->fileContentType, "image/png");
}

TEST(HttpRequestRecord, ArrayFormInDeclarationOrder) {
  auto request = http_request_from_json(Json::parse(
      R"(["r","http://h/","POST",[],[["X","1",true,null,null]],"raw","body",[],["bearer","t",null,null],false,["/c.p12",null]])"));
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->params.at(0).key, "X");
  EXPECT_EQ(request->bodyContent, "body");
  EXPECT_EQ(request->auth.bearerToken, "t");
  ASSERT_TRUE(request->certificate);
  EXPECT_EQ(request->certificate->path, "/c.p12");
  EXPECT_EQ(request_error(Json::parse(R"(["r","u","GET"])")),
            "invalid length 3, expected struct HttpRequest with 11 elements");
}

TEST(ProxyConfigRecord, PortRangeAndKinds) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"port":0,"enableHttps":true})", ""},
      {R"({"port":65535,"enableHttps":false})", ""},
      {R"([8080,true])", ""},
      {R"({"port":65536,"enableHttps":true})", "invalid value: integer `65536`, expected u16"},
      {R"({"port":-1,"enableHttps":true})", "invalid value: integer `-1`, expected u16"},
      {R"({"port":8080.0,"enableHttps":true})",
       "invalid type: floating point `8080.0`, expected u16"},
      {R"({"port":"8080","enableHttps":true})", "invalid type: string \"8080\", expected u16"},
      {R"({"enableHttps":true})", "missing field `port`"},
      {R"([8080])", "invalid length 1, expected struct ProxyConfig with 2 elements"},
  };
  for (const auto& c : cases) {
    auto decoded = proxy_config_from_json(Json::parse(c.json));
    EXPECT_EQ(decoded ? "" : decoded.error(), c.error) << c.json;
  }
}

TEST(WsHeaderRecord, Forms) {
  EXPECT_TRUE(ws_header_from_json(Json::parse(R"({"key":"a","value":"b"})")));
  EXPECT_TRUE(ws_header_from_json(Json::parse(R"(["a","b"])")));
  auto refused = ws_header_from_json(Json("a"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid type: string \"a\", expected struct WsHeader");
  EXPECT_EQ(ws_header_from_json(Json::object()).error(), "missing field `key`");
}

}  // namespace
}  // namespace quorvelin
