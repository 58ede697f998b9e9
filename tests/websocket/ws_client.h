#pragma once
// Driving WebSocket connections through the real back end, as the page does.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_backend.h"

namespace quorvelin::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

inline Json connect_args(const std::string& id, const std::string& url, const Headers& headers) {
  Json list = Json::array();
  for (const auto& [key, value] : headers) list.push_back({{"key", key}, {"value", value}});
  return {{"connectionId", id}, {"url", url}, {"headers", list}};
}

inline Answer ws_connect(HeadlessBackend& backend, const std::string& id, const std::string& url,
                         const Headers& headers = {}) {
  return backend.invoke("ws_connect", connect_args(id, url, headers));
}

inline Answer ws_send(HeadlessBackend& backend, const std::string& id, const std::string& text) {
  return backend.invoke("ws_send", Json{{"connectionId", id}, {"message", text}});
}

inline Answer ws_disconnect(HeadlessBackend& backend, const std::string& id) {
  return backend.invoke("ws_disconnect", Json{{"connectionId", id}});
}

// {kind, data} of one "ws-event".
using WsSeen = std::pair<std::string, std::string>;

// The next event of connection `id`, if one comes within `timeout`.
inline std::optional<WsSeen> next_ws_event(
    HeadlessBackend& backend, const std::string& id,
    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto event = backend.wait_event(
      "ws-event", timeout, [&](const Event& e) { return e.value().at("connectionId") == id; });
  if (!event) return std::nullopt;
  Json value = event->value();
  return WsSeen{value.at("kind").get<std::string>(), value.at("data").get<std::string>()};
}

// Every event of `id` up to and including its "close" (or until nothing comes for `timeout`).
inline std::vector<WsSeen> ws_events_until_close(
    HeadlessBackend& backend, const std::string& id,
    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  std::vector<WsSeen> seen;
  while (auto event = next_ws_event(backend, id, timeout)) {
    seen.push_back(*event);
    if (event->first == "close") break;
  }
  return seen;
}

}  // namespace quorvelin::testing
