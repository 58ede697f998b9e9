#pragma once
// The plain-HTTP forwarding rules the client side of the proxy applies to each exchange: which
// headers belong to one hop, where a request goes, and the proxy's own error answer.

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "proxy/absolute_url.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {

inline constexpr std::uint32_t kRequestHeaderLimit = 256 * 1024;

// Whether the comma-separated header value `list` holds `token`, compared without case.
bool contains_token(std::string_view list, std::string_view token);

bool is_websocket_upgrade(const Request& request);

// Whether a field concerns one hop only; the proxy frames each side itself.
bool is_hop_field(beast::http::field name, bool keep_upgrade);
// Removes the fields that concern one hop only.
void remove_hop_headers(beast::http::fields& fields, bool keep_upgrade);

Response bad_gateway(const std::string& reason, unsigned version);

// The proxy's own answer to a request it will not serve; the connection closes after it.
struct Refusal {
  beast::http::status status;
  std::string reason;
};
Response refusal_response(const Refusal& refusal);
// For a request the parser refused (its head or its body), or whose body the proxy has no room
// for now; nothing when the client merely went away or was slow.
std::optional<Refusal> refusal_of_unreadable_request(const beast::error_code& error);
// For a head whose body framing is ambiguous (so that a body could be read as a second request):
// any Transfer-Encoding but a lone final "chunked", or one beside a Content-Length.
std::optional<Refusal> refusal_of_framing(const beast::http::request_header<>& head, bool chunked);

bool has_no_body(const beast::http::response_header<>& head, beast::http::verb method);

// Where a captured request goes, or why it cannot go anywhere. Rewrites the request for the
// upstream hop (origin-form target, Host, hop headers). `url` is its target read as an absolute
// URL, or nothing when it is not one.
Expected<UpstreamTarget> upstream_target(Request& request, const std::optional<AbsoluteUrl>& url,
                                         bool upgrade);

}  // namespace quorvelin::proxy
