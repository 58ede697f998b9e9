#pragma once
// The configuration of one mock server as the interface sends it. Every field has a default and
// may be left out; a field that is present must hold its kind (null is refused). The runtime,
// not decoding, gives the value-set texts (`kind`, `responseMode`, `fault`, ...) their meaning.

#include <cstdint>
#include <string>
#include <vector>

#include "core/expected.h"
#include "json/json.h"

namespace quorvelin {

struct MockKeyValue {
  std::string key;
  std::string value;
  bool enabled = false;
};

struct MockRule {
  std::string target;  // RuleTarget
  std::string key;
  std::string operator_;  // RuleOperator; JSON key "operator"
  std::string value;
};

struct MockResponse {
  std::string id;
  std::string name;
  std::uint16_t status = 0;
  std::vector<MockKeyValue> headers;
  std::string body;
  std::string bodyType;  // ResponseBodyType
  std::string filePath;
  std::uint64_t latencyMs = 0;
  bool isDefault = false;
  std::vector<MockRule> rules;
  std::string rulesOperator;  // RulesOperator
  bool templating = false;
  std::string fault;  // MockFault
};

struct MockRoute {
  std::string id;
  bool enabled = false;
  std::string method;
  std::string path;
  std::string kind;          // RouteKind
  std::string responseMode;  // ResponseMode
  std::vector<MockResponse> responses;
  std::string crudIdField;
  std::string crudData;  // JSON text held in a string
};

struct MockChaos {
  bool enabled = false;
  double errorRate = 0.0;
  std::uint16_t errorStatus = 0;
  std::uint64_t jitterMs = 0;
};

struct MockServerConfig {
  std::string id;
  std::string name;
  std::uint16_t port = 0;
  bool exposeLan = false;
  std::string basePath;
  bool cors = false;
  std::uint64_t latencyMs = 0;
  std::vector<MockKeyValue> headers;
  bool proxyEnabled = false;
  std::string proxyTarget;
  MockChaos chaos;
  std::vector<MockRoute> routes;
};

Expected<MockServerConfig> mock_server_config_from_json(const Json& value);
Expected<MockChaos> mock_chaos_from_json(const Json& value);
Expected<MockRoute> mock_route_from_json(const Json& value);
Expected<MockResponse> mock_response_from_json(const Json& value);
Expected<MockRule> mock_rule_from_json(const Json& value);
Expected<MockKeyValue> mock_key_value_from_json(const Json& value);

Expected<void> decode_into(const Json& value, MockKeyValue& out);
Expected<void> decode_into(const Json& value, MockRule& out);
Expected<void> decode_into(const Json& value, MockResponse& out);
Expected<void> decode_into(const Json& value, MockRoute& out);
Expected<void> decode_into(const Json& value, MockChaos& out);

}  // namespace quorvelin
