#pragma once
// The plain-HTTP forwarding rules the client side of the proxy applies to each exchange: which
// headers belong to one hop, where a request goes, and the proxy's own error answer.

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {

inline constexpr std::uint32_t kRequestHeaderLimit = 256 * 1024;

// Whether the comma-separated header value `list` holds `token`, compared without case.
bool contains_token(std::string_view list, std::string_view token);

bool is_websocket_upgrade(const Request& request);

// Removes the headers that concern one hop only; the proxy frames each side itself.
void remove_hop_headers(beast::http::fields& fields, bool keep_upgrade);

Response bad_gateway(const std::string& reason, unsigned version);

bool has_no_body(const Response& response, beast::http::verb method);

// Where a captured request goes, or why it cannot go anywhere. Rewrites the request for the
// upstream hop (origin-form target, Host, hop headers).
Expected<UpstreamTarget> upstream_target(Request& request, bool upgrade);

}  // namespace quorvelin::proxy
