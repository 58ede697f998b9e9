#include "records/mock_records.h"

#include "json/decode.h"
#include "records/decode_into_record.h"

namespace quorvelin {

using json::field;
using json::MissingFields;

Expected<MockKeyValue> mock_key_value_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockKeyValue::key>("key"),
      field<&MockKeyValue::value>("value"),
      field<&MockKeyValue::enabled>("enabled"),
  };
  return json::decode_record(value, "struct MockKeyValue", fields, MissingFields::Defaulted);
}

Expected<MockRule> mock_rule_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockRule::target>("target"),
      field<&MockRule::key>("key"),
      field<&MockRule::operator_>("operator"),
      field<&MockRule::value>("value"),
  };
  return json::decode_record(value, "struct MockRule", fields, MissingFields::Defaulted);
}

Expected<MockResponse> mock_response_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockResponse::id>("id"),
      field<&MockResponse::name>("name"),
      field<&MockResponse::status>("status"),
      field<&MockResponse::headers>("headers"),
      field<&MockResponse::body>("body"),
      field<&MockResponse::bodyType>("bodyType"),
      field<&MockResponse::filePath>("filePath"),
      field<&MockResponse::latencyMs>("latencyMs"),
      field<&MockResponse::isDefault>("isDefault"),
      field<&MockResponse::rules>("rules"),
      field<&MockResponse::rulesOperator>("rulesOperator"),
      field<&MockResponse::templating>("templating"),
      field<&MockResponse::fault>("fault"),
  };
  return json::decode_record(value, "struct MockResponse", fields, MissingFields::Defaulted);
}

Expected<MockRoute> mock_route_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockRoute::id>("id"),
      field<&MockRoute::enabled>("enabled"),
      field<&MockRoute::method>("method"),
      field<&MockRoute::path>("path"),
      field<&MockRoute::kind>("kind"),
      field<&MockRoute::responseMode>("responseMode"),
      field<&MockRoute::responses>("responses"),
      field<&MockRoute::crudIdField>("crudIdField"),
      field<&MockRoute::crudData>("crudData"),
  };
  return json::decode_record(value, "struct MockRoute", fields, MissingFields::Defaulted);
}

Expected<MockChaos> mock_chaos_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockChaos::enabled>("enabled"),
      field<&MockChaos::errorRate>("errorRate"),
      field<&MockChaos::errorStatus>("errorStatus"),
      field<&MockChaos::jitterMs>("jitterMs"),
  };
  return json::decode_record(value, "struct MockChaos", fields, MissingFields::Defaulted);
}

Expected<MockServerConfig> mock_server_config_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&MockServerConfig::id>("id"),
      field<&MockServerConfig::name>("name"),
      field<&MockServerConfig::port>("port"),
      field<&MockServerConfig::exposeLan>("exposeLan"),
      field<&MockServerConfig::basePath>("basePath"),
      field<&MockServerConfig::cors>("cors"),
      field<&MockServerConfig::latencyMs>("latencyMs"),
      field<&MockServerConfig::headers>("headers"),
      field<&MockServerConfig::proxyEnabled>("proxyEnabled"),
      field<&MockServerConfig::proxyTarget>("proxyTarget"),
      field<&MockServerConfig::chaos>("chaos"),
      field<&MockServerConfig::routes>("routes"),
  };
  return json::decode_record(value, "struct MockServerConfig", fields, MissingFields::Defaulted);
}

Expected<void> decode_into(const Json& value, MockKeyValue& out) {
  return assign_decoded(mock_key_value_from_json(value), out);
}
Expected<void> decode_into(const Json& value, MockRule& out) {
  return assign_decoded(mock_rule_from_json(value), out);
}
Expected<void> decode_into(const Json& value, MockResponse& out) {
  return assign_decoded(mock_response_from_json(value), out);
}
Expected<void> decode_into(const Json& value, MockRoute& out) {
  return assign_decoded(mock_route_from_json(value), out);
}
Expected<void> decode_into(const Json& value, MockChaos& out) {
  return assign_decoded(mock_chaos_from_json(value), out);
}

}  // namespace quorvelin
