#pragma once
// The opening request of a WebSocket connection, built from the user's URL and extra headers
// before anything touches the network.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"
#include "records/http_records.h"
#include "url/url.h"

namespace quorvelin::websocket {

struct HandshakeRequest {
  // The scheme is not checked here: connecting refuses anything but "ws" and "wss".
  url::Url url;
  // The user's fields in list order, one per name (compared without case), later ones winning.
  std::vector<std::pair<std::string, std::string>> headers;

  std::string host_field() const;  // the authority without user information
};

// "Invalid WebSocket URL: {}", "Invalid header name: {}" or "Invalid value for header {}".
Expected<HandshakeRequest> build_handshake_request(std::string_view url_text,
                                                   const std::vector<WsHeader>& headers);

bool is_valid_field_name(std::string_view name);
bool is_valid_field_value(std::string_view value);

}  // namespace quorvelin::websocket
