#include "records/result_records.h"

#include "json/writer.h"

namespace quorvelin {
namespace {

using json::Writer;

Writer& optional_unsigned(Writer& writer, const std::optional<std::uint16_t>& value) {
  return value ? writer.unsigned_integer(*value) : writer.null();
}

void write_summary_members(Writer& w, const ProxySession& s) {
  w.key("id").string(s.id);
  w.key("sequence").unsigned_integer(s.sequence);
  w.key("method").string(s.method);
  w.key("url").string(s.url);
  w.key("host").string(s.host);
  w.key("path").string(s.path);
  w.key("protocol").string(s.protocol);
  optional_unsigned(w.key("status"), s.status);
  w.key("statusText").optional_string(s.statusText);
  w.key("contentType").optional_string(s.contentType);
  w.key("requestSize").unsigned_integer(s.requestSize);
  w.key("responseSize").unsigned_integer(s.responseSize);
  w.key("time").unsigned_integer(s.time);
  w.key("timestamp").string(s.timestamp);
}

void write_mock_server_status(Writer& w, const MockServerStatus& s) {
  w.begin_object();
  w.key("id").string(s.id);
  w.key("running").boolean(s.running);
  w.key("port").unsigned_integer(s.port);
  w.key("url").string(s.url);
  w.key("lanUrl").optional_string(s.lanUrl);
  w.end_object();
}

// The room the whole record takes, so that what follows a large body never moves it.
std::size_t http_response_room(const HttpResponse& r) {
  constexpr std::size_t kFixedMembers = 160;
  std::size_t room = kFixedMembers + json::escaped_size(r.statusText) + json::escaped_size(r.body);
  for (const auto& [name, value] : r.headers)
    room += json::escaped_size(name) + json::escaped_size(value) + 6;
  if (r.error) room += json::escaped_size(*r.error);
  for (const SetCookie& cookie : r.setCookies)
    room += json::escaped_size(cookie.url) + json::escaped_size(cookie.value) + 22;
  return room;
}

}  // namespace

std::string http_response_to_json(const HttpResponse& r) {
  std::string out;
  json::reserve_text(out, http_response_room(r));
  Writer w(out);
  w.begin_object();
  w.key("status").unsigned_integer(r.status);
  w.key("statusText").string(r.statusText);
  w.key("time").unsigned_integer(r.time);
  w.key("size").unsigned_integer(r.size);
  w.key("headers").string_map(r.headers);
  w.key("body").string(r.body);
  w.key("isJson").boolean(r.isJson);
  w.key("error").optional_string(r.error);
  w.key("setCookies").begin_array();
  for (const SetCookie& cookie : r.setCookies) {
    w.begin_object();
    w.key("url").string(cookie.url);
    w.key("value").string(cookie.value);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

std::string stream_chunk_to_json(const StreamChunk& c) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("requestId").string(c.requestId);
  w.key("chunk").string(c.chunk);
  w.end_object();
  return out;
}

std::string ws_event_to_json(const WsEvent& e) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("connectionId").string(e.connectionId);
  w.key("kind").string(e.kind);
  w.key("data").string(e.data);
  w.end_object();
  return out;
}

std::string proxy_state_to_json(const ProxyState& s) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("isRunning").boolean(s.isRunning);
  w.key("port").unsigned_integer(s.port);
  w.key("sessionCount").unsigned_integer(s.sessionCount);
  w.key("caInstalled").boolean(s.caInstalled);
  w.end_object();
  return out;
}

std::string session_summary_to_json(const ProxySession& s) {
  std::string out;
  Writer w(out);
  w.begin_object();
  write_summary_members(w, s);
  w.end_object();
  return out;
}

std::string session_detail_to_json(const ProxySession& s) {
  std::string out;
  Writer w(out);
  w.begin_object();
  write_summary_members(w, s);
  w.key("requestHeaders").string_map(s.requestHeaders);
  w.key("requestBody").optional_string(s.requestBody);
  w.key("responseHeaders").string_map(s.responseHeaders);
  w.key("responseBody").optional_string(s.responseBody);
  w.key("isResponseJson").boolean(s.isResponseJson);
  w.key("tlsVersion").optional_string(s.tlsVersion);
  if (s.requestBodyCut) w.key("requestBodyCut").boolean(true);
  if (s.responseBodyCut) w.key("responseBodyCut").boolean(true);
  w.end_object();
  return out;
}

std::string system_proxy_state_to_json(const SystemProxyState& s) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("enabled").boolean(s.enabled);
  optional_unsigned(w.key("localPort"), s.localPort);
  w.end_object();
  return out;
}

std::string mock_server_status_to_json(const MockServerStatus& s) {
  std::string out;
  Writer w(out);
  write_mock_server_status(w, s);
  return out;
}

std::string mock_server_status_list_to_json(const std::vector<MockServerStatus>& statuses) {
  std::string out;
  Writer w(out);
  w.begin_array();
  for (const MockServerStatus& s : statuses) write_mock_server_status(w, s);
  w.end_array();
  return out;
}

}  // namespace quorvelin
