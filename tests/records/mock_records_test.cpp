/*
 * Decodes JSON into mock server records and checks both the values that come out and the exact
 * text of the errors. A record may be written as an object with field names or as an array whose
 * positions stand for the fields, and the two forms can be mixed at different depths. Decoding
 * yields either the record or an error text, so the tests read fields through the result. The
 * cases share no state, and each one parses its own literal.
 */
#include "records/mock_records.h"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

// Brings both outcomes to one string type, so a single comparison per table row covers accepted
// input as well as the decoder's message.
std::string config_error(const char* json) {
  auto decoded = mock_server_config_from_json(Json::parse(json));
  return decoded ? "" : decoded.error();
}

// A missing field is no error in either form: the same checks run on an object without keys and on
// an array without elements, so the two paths cannot drift apart in their defaults.
TEST(MockServerConfigRecord, EmptyObjectAndEmptyArrayGiveTheDefaults) {
  for (const char* json : {"{}", "[]"}) {
    auto config = mock_server_config_from_json(Json::parse(json));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->id, "");
    EXPECT_EQ(config->port, 0);
    EXPECT_FALSE(config->exposeLan);
    EXPECT_FALSE(config->cors);
    EXPECT_FALSE(config->proxyEnabled);
    EXPECT_EQ(config->latencyMs, 0u);
    EXPECT_TRUE(config->headers.empty());
    EXPECT_TRUE(config->routes.empty());
    EXPECT_FALSE(config->chaos.enabled);
    EXPECT_EQ(config->chaos.errorRate, 0.0);
    EXPECT_EQ(config->chaos.errorStatus, 0);
    EXPECT_EQ(config->chaos.jitterMs, 0u);
  }
}

// The messages are compared as whole strings, so a change of wording in the decoder fails here.
// The port rows mark the edges of u16: 65535 is taken and 65536 is refused as a value, while
// 8080.0 is refused as a type although it is a whole number.
TEST(MockServerConfigRecord, ErrorTexts) {
  struct Case {
    const char* json;
    const char* error;
  };
  // An unknown key is skipped even when its value is null, and `Port` counts as unknown because
  // case matters, yet null for a known field is an error. The record has twelve positions, so the
  // element "extra" makes 13 and is reported as a length. With "x" in third place the same array
  // reports the port instead, since elements are decoded in order before the surplus is noticed.
  const Case cases[] = {
      {R"({"port":65535})", ""},
      {R"({"port":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"port":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"port":8080.0})", "invalid type: floating point `8080.0`, expected u16"},
      {R"({"port":"8080"})", "invalid type: string \"8080\", expected u16"},
      {R"({"latencyMs":-5})", "invalid value: integer `-5`, expected u64"},
      {R"({"latencyMs":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"chaos":{"jitterMs":-1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"chaos":{"errorRate":"5"}})", "invalid type: string \"5\", expected f64"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"cors":null})", "invalid type: null, expected a boolean"},
      {R"({"headers":null})", "invalid type: null, expected a sequence"},
      {R"({"chaos":null})", "invalid type: null, expected struct MockChaos"},
      {R"({"routes":[null]})", "invalid type: null, expected struct MockRoute"},
      {R"({"headers":["x"]})", "invalid type: string \"x\", expected struct MockKeyValue"},
      {R"({"routes":[{"crudData":[]}]})", "invalid type: sequence, expected a string"},
      {R"({"routes":[{"responses":[{"rules":[{"value":5}]}]}]})",
       "invalid type: integer `5`, expected a string"},
      {R"({"headers":{}})", "invalid type: map, expected a sequence"},
      {R"({"Port":"ignored","unknown":null})", ""},
      // Members are visited in ascending key order: name before port.
      {R"({"port":"x","name":1})", "invalid type: integer `1`, expected a string"},
      {R"(["a","b",1,false,"",false,0,[],false,"",{},[],"extra"])",
       "invalid length 13, expected fewer elements in array"},
      {R"(["a","b","x",false,"",false,0,[],false,"",{},[],"extra"])",
       "invalid type: string \"x\", expected u16"},
      {R"("{\"id\":\"a\"}")",
       "invalid type: string \"{\\\"id\\\":\\\"a\\\"}\", expected struct MockServerConfig"},
      {R"({"routes":[{"kind":"CRUD","responseMode":"anything"}]})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(config_error(c.json), c.error) << c.json;
}

// Positions run in a fixed order: port is third, basePath fifth, headers eighth, chaos eleventh
// and routes twelfth. The route is an object inside the array, and its response is an array again.
TEST(MockServerConfigRecord, ArrayFormsAtEveryLevel) {
  auto config = mock_server_config_from_json(Json::parse(R"(
    ["srv", "Server", 3001, true, "/api", true, 10,
     [["X-A", "1"]],
     false, "", [true, 10, 503],
     [{"id": "r", "responses": [["resp", "", 201, [], "body"]]}]]
  )"));
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->port, 3001);
  EXPECT_EQ(config->basePath, "/api");
  ASSERT_EQ(config->headers.size(), 1u);
  EXPECT_EQ(config->headers[0].key, "X-A");
  // The header array has two elements and neither is the flag, so it stays false; an entry is not
  // switched on by being listed.
  EXPECT_FALSE(config->headers[0].enabled);
  EXPECT_TRUE(config->chaos.enabled);
  EXPECT_EQ(config->chaos.errorRate, 10.0);
  EXPECT_EQ(config->chaos.errorStatus, 503);
  // Three chaos elements were given, [true, 10, 503], so the jitter after them keeps its default.
  EXPECT_EQ(config->chaos.jitterMs, 0u);
  ASSERT_EQ(config->routes.size(), 1u);
  EXPECT_FALSE(config->routes[0].enabled);
  EXPECT_EQ(config->routes[0].responses.at(0).status, 201);

  // An array may stop early: 80 lands in the port, and the fields behind it keep their defaults.
  auto short_config = mock_server_config_from_json(Json::parse(R"(["a","b",80])"));
  ASSERT_TRUE(short_config);
  EXPECT_EQ(short_config->port, 80);
  EXPECT_EQ(short_config->basePath, "");

  auto rule = mock_rule_from_json(Json::parse(R"(["header","x-a","equals","1"])"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->target, "header");
  EXPECT_EQ(rule->operator_, "equals");
  EXPECT_EQ(rule->value, "1");
}

// An integer is widened, so 5 becomes 5.0. Unlike the unsigned fields, which refuse -5, this one
// has no lower bound and -3 comes through unchanged.
TEST(MockChaosRecord, ErrorRateTakesIntegersAndKeepsNegatives) {
  EXPECT_EQ(mock_chaos_from_json(Json::parse(R"({"errorRate":5})"))->errorRate, 5.0);
  EXPECT_EQ(mock_chaos_from_json(Json::parse(R"({"errorRate":12.5})"))->errorRate, 12.5);
  EXPECT_EQ(mock_chaos_from_json(Json::parse(R"({"errorRate":-3})"))->errorRate, -3.0);
}

}  // namespace
}  // namespace quorvelin
