#include "proxy/forwarding.h"

#include <boost/beast/http/error.hpp>

#include "text/ascii.h"

namespace quorvelin::proxy {
namespace http = beast::http;

bool contains_token(std::string_view list, std::string_view token) {
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    std::string_view item = list.substr(at, comma == list.npos ? list.npos : comma - at);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (text::equals_ignoring_ascii_case(item, token)) return true;
    if (comma == list.npos) break;
    at = comma + 1;
  }
  return false;
}

bool is_websocket_upgrade(const Request& request) {
  return contains_token(request[http::field::connection], "upgrade") &&
         contains_token(request[http::field::upgrade], "websocket");
}

bool is_hop_field(http::field name, bool keep_upgrade) {
  switch (name) {
    case http::field::connection:
    case http::field::keep_alive:
    case http::field::proxy_connection:
    case http::field::proxy_authorization:
    case http::field::te:
    case http::field::trailer:
    case http::field::transfer_encoding:
    case http::field::expect:
      return true;
    case http::field::upgrade:
      return !keep_upgrade;
    default:
      return false;
  }
}

void remove_hop_headers(http::fields& fields, bool keep_upgrade) {
  for (auto field = fields.begin(); field != fields.end();)
    field = is_hop_field(field->name(), keep_upgrade) ? fields.erase(field) : std::next(field);
}

Response bad_gateway(const std::string& reason, unsigned version) {
  Response response(http::status::bad_gateway, version);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = "Bad Gateway: " + reason;
  response.prepare_payload();
  return response;
}

Response refusal_response(const Refusal& refusal) {
  Response response(refusal.status, 11);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = std::string(http::obsolete_reason(refusal.status)) + ": " + refusal.reason;
  response.keep_alive(false);
  response.prepare_payload();
  return response;
}

std::optional<Refusal> refusal_of_unreadable_request(const beast::error_code& error) {
  if (error == boost::system::errc::not_enough_memory)
    return Refusal{http::status::service_unavailable,
                   "the proxy holds all the request bodies it can at once; try again later"};
  if (error.category() != http::make_error_code(http::error::bad_method).category())
    return std::nullopt;
  switch (static_cast<http::error>(error.value())) {
    case http::error::end_of_stream:
    case http::error::partial_message:
      return std::nullopt;
    case http::error::body_limit:
      return Refusal{http::status::payload_too_large, "the request body is too large"};
    case http::error::header_limit:
      return Refusal{http::status::request_header_fields_too_large,
                     "the request head is too large"};
    default:
      return Refusal{http::status::bad_request, error.message()};
  }
}

std::optional<Refusal> refusal_of_framing(const http::request_header<>& head, bool chunked) {
  std::size_t codings = 0;
  bool any = false;
  auto [first, last] = head.equal_range(http::field::transfer_encoding);
  for (auto field = first; field != last; ++field) {
    any = true;
    for (std::string_view value = field->value(); !value.empty();) {
      std::size_t comma = value.find(',');
      std::string_view item = value.substr(0, comma);
      if (item.find_first_not_of(" \t") != std::string_view::npos) ++codings;
      value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
  }
  if (!any) return std::nullopt;
  if (head.count(http::field::content_length) > 0)
    return Refusal{http::status::bad_request, "Content-Length beside Transfer-Encoding"};
  if (!chunked)
    return Refusal{http::status::bad_request, "the last transfer coding is not chunked"};
  if (codings > 1)
    return Refusal{http::status::not_implemented, "transfer codings other than chunked"};
  return std::nullopt;
}

bool has_no_body(const http::response_header<>& head, http::verb method) {
  unsigned status = head.result_int();
  return method == http::verb::head || status == 204 || status == 304 ||
         (status >= 100 && status < 200);
}

Expected<UpstreamTarget> upstream_target(Request& request, const std::optional<AbsoluteUrl>& url,
                                         bool upgrade) {
  if (!url) return fail("the request target is not an absolute URL");
  bool tls = url->scheme == "https" || url->scheme == "wss";
  if (!tls && url->scheme != "http" && url->scheme != "ws")
    return fail("the scheme " + url->scheme + " cannot be forwarded");
  if (url->host.empty()) return fail("the request target has no host");
  std::string authority = url->port ? url->host + ":" + std::to_string(*url->port) : url->host;
  request.target(url->origin_form());
  if (request[http::field::host].empty()) request.set(http::field::host, authority);
  remove_hop_headers(request.base(), upgrade);
  if (upgrade) request.set(http::field::connection, "Upgrade");
  request.version(11);
  request.prepare_payload();
  return UpstreamTarget{tls, url->host, url->effective_port()};
}

}  // namespace quorvelin::proxy
