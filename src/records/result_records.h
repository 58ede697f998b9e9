#pragma once
// Records the back end sends to the interface, as command results or event payloads. Each is
// written as compact JSON with every key present in its fixed order; absent values as null.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvelin {

// One value per header name. Readers must not rely on the member order.
using HeaderMap = std::map<std::string, std::string>;

struct SetCookie {
  std::string url;
  std::string value;
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::string statusText;
  std::uint64_t time = 0;  // milliseconds
  std::uint64_t size = 0;  // bytes
  HeaderMap headers;
  std::string body;
  bool isJson = false;
  std::optional<std::string> error;
  std::vector<SetCookie> setCookies;
};

struct StreamChunk {
  std::string requestId;
  std::string chunk;
};

struct WsEvent {
  std::string connectionId;
  std::string kind;  // WsEventKind
  std::string data;
};

struct ProxyState {
  bool isRunning = false;
  std::uint16_t port = 0;
  std::uint64_t sessionCount = 0;
  bool caInstalled = false;
};

struct ProxySession {
  // Summary form.
  std::string id;
  std::uint64_t sequence = 0;
  std::string method;
  std::string url;
  std::string host;
  std::string path;
  std::string protocol;
  std::optional<std::uint16_t> status;
  std::optional<std::string> statusText;
  std::optional<std::string> contentType;
  std::uint64_t requestSize = 0;
  std::uint64_t responseSize = 0;
  std::uint64_t time = 0;
  std::string timestamp;
  // Detail form adds these.
  HeaderMap requestHeaders;
  std::optional<std::string> requestBody;
  HeaderMap responseHeaders;
  std::optional<std::string> responseBody;
  bool isResponseJson = false;
  std::optional<std::string> tlsVersion;
  // True when the body kept is less than the whole (requestSize / responseSize bytes): only its
  // first part was kept, or the store let it go for newer ones. Written only when true.
  bool requestBodyCut = false;
  bool responseBodyCut = false;
};

struct SystemProxyState {
  bool enabled = false;
  std::optional<std::uint16_t> localPort;
};

struct MockServerStatus {
  std::string id;
  bool running = false;
  std::uint16_t port = 0;
  std::string url;
  std::optional<std::string> lanUrl;
};

std::string http_response_to_json(const HttpResponse& response);
std::string stream_chunk_to_json(const StreamChunk& chunk);
std::string ws_event_to_json(const WsEvent& event);
std::string proxy_state_to_json(const ProxyState& state);
std::string session_summary_to_json(const ProxySession& session);
std::string session_detail_to_json(const ProxySession& session);
std::string system_proxy_state_to_json(const SystemProxyState& state);
std::string mock_server_status_to_json(const MockServerStatus& status);
std::string mock_server_status_list_to_json(const std::vector<MockServerStatus>& statuses);

}  // namespace quorvelin
