#include "records/http_records.h"

#include "json/decode.h"
#include "records/decode_into_record.h"

namespace quorvelin {

using json::decode_into;
using json::field;
using json::MissingFields;

Expected<KeyValuePair> key_value_pair_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&KeyValuePair::key>("key"),         field<&KeyValuePair::value>("value"),
      field<&KeyValuePair::enabled>("enabled"), field<&KeyValuePair::filePath>("filePath"),
      field<&KeyValuePair::type>("type"),
  };
  auto pair = json::decode_record(value, "struct KeyValuePair", fields, MissingFields::Required);
  // A picked file travels in the object form only, so the array form keeps its five places.
  if (!pair || !value.is_object()) return pair;
  using Member = std::optional<std::string> KeyValuePair::*;
  for (auto [key, member] :
       {std::pair<const char*, Member>{"fileContent", &KeyValuePair::fileContent},
        {"fileContentType", &KeyValuePair::fileContentType}}) {
    auto found = value.find(key);
    if (found == value.end()) continue;
    if (auto decoded = json::decode_into(*found, (*pair).*member); !decoded)
      return decoded.failure();
  }
  return pair;
}

Expected<Auth> auth_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&Auth::type>("type"),
      field<&Auth::bearerToken>("bearerToken"),
      field<&Auth::basicUsername>("basicUsername"),
      field<&Auth::basicPassword>("basicPassword"),
  };
  return json::decode_record(value, "struct Auth", fields, MissingFields::Required);
}

Expected<Certificate> certificate_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&Certificate::path>("path"),
      field<&Certificate::password>("password"),
  };
  return json::decode_record(value, "struct Certificate", fields, MissingFields::Required);
}

Expected<void> decode_into(const Json& value, KeyValuePair& out) {
  return assign_decoded(key_value_pair_from_json(value), out);
}
Expected<void> decode_into(const Json& value, Auth& out) {
  return assign_decoded(auth_from_json(value), out);
}
Expected<void> decode_into(const Json& value, Certificate& out) {
  return assign_decoded(certificate_from_json(value), out);
}
Expected<void> decode_into(const Json& value, WsHeader& out) {
  return assign_decoded(ws_header_from_json(value), out);
}

Expected<HttpRequest> http_request_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&HttpRequest::id>("id"),
      field<&HttpRequest::url>("url"),
      field<&HttpRequest::method>("method"),
      field<&HttpRequest::headers>("headers"),
      field<&HttpRequest::params>("params"),
      field<&HttpRequest::bodyType>("bodyType"),
      field<&HttpRequest::bodyContent>("bodyContent"),
      field<&HttpRequest::bodyParams>("bodyParams"),
      field<&HttpRequest::auth>("auth"),
      field<&HttpRequest::followRedirects>("followRedirects"),
      field<&HttpRequest::certificate>("certificate"),
  };
  return json::decode_record(value, "struct HttpRequest", fields, MissingFields::Required);
}

Expected<ProxyConfig> proxy_config_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&ProxyConfig::port>("port"),
      field<&ProxyConfig::enableHttps>("enableHttps"),
  };
  return json::decode_record(value, "struct ProxyConfig", fields, MissingFields::Required);
}

Expected<WsHeader> ws_header_from_json(const Json& value) {
  static constexpr std::array fields{
      field<&WsHeader::key>("key"),
      field<&WsHeader::value>("value"),
  };
  return json::decode_record(value, "struct WsHeader", fields, MissingFields::Required);
}

}  // namespace quorvelin
