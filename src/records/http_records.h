#pragma once
// Input records of the HTTP family, as the interface sends them. Every field that is not
// optional is required; decoding neither trims, validates, merges nor filters.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "json/json.h"

namespace quorvelin {

struct KeyValuePair {
  std::string key;
  std::string value;
  bool enabled = false;
  std::optional<std::string> filePath;
  std::optional<std::string> type;
  // A file row picked in the page: its bytes in Base64 and the type the page gave it; `value`
  // holds the file's name.
  std::optional<std::string> fileContent;
  std::optional<std::string> fileContentType;
};

struct Auth {
  std::string type;  // AuthType: "bearer", "basic", anything else applies nothing
  std::optional<std::string> bearerToken;
  std::optional<std::string> basicUsername;
  std::optional<std::string> basicPassword;
};

struct Certificate {
  std::string path;
  std::optional<std::string> password;
};

struct HttpRequest {
  std::string id;
  std::string url;
  std::string method;
  std::vector<KeyValuePair> headers;
  std::vector<KeyValuePair> params;
  std::string bodyType;  // RequestBodyType
  std::optional<std::string> bodyContent;
  std::vector<KeyValuePair> bodyParams;
  Auth auth;
  bool followRedirects = false;
  std::optional<Certificate> certificate;
};

struct ProxyConfig {
  std::uint16_t port = 0;
  bool enableHttps = false;
};

struct WsHeader {
  std::string key;
  std::string value;
};

Expected<KeyValuePair> key_value_pair_from_json(const Json& value);
Expected<Auth> auth_from_json(const Json& value);
Expected<Certificate> certificate_from_json(const Json& value);
Expected<HttpRequest> http_request_from_json(const Json& value);
Expected<ProxyConfig> proxy_config_from_json(const Json& value);
Expected<WsHeader> ws_header_from_json(const Json& value);

// Used when these records stand inside other records or lists.
Expected<void> decode_into(const Json& value, KeyValuePair& out);
Expected<void> decode_into(const Json& value, Auth& out);
Expected<void> decode_into(const Json& value, Certificate& out);
Expected<void> decode_into(const Json& value, WsHeader& out);

}  // namespace quorvelin
