#include "websocket/handshake_request.h"

#include <algorithm>

#include "websocket/ws_error.h"

namespace quorvelin::websocket {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_scheme_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_scheme_char(char c) {
  return is_scheme_start(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The lower-case scheme of a text that begins with one, else empty.
std::string leading_scheme(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_scheme_start(text[0])) return {};
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    if (!is_scheme_char(c)) return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return scheme;
}

// The host of a URI's authority, empty when it has none ("mailto:a@b", "foo:///x").
std::string_view authority_host(std::string_view after_scheme) {
  if (!after_scheme.starts_with("//")) return {};
  std::string_view authority = after_scheme.substr(2, after_scheme.find_first_of("/?#", 2) - 2);
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

// A URL of a scheme we do not speak is still a URL when it has a host: it is refused when
// connecting.
Expected<url::Url> parse_url(std::string_view text) {
  auto parsed = url::parse(text);
  if (parsed) return parsed;
  const std::string& why = parsed.error();
  if (why == "Unsupported URL scheme") {
    url::Url foreign;
    foreign.scheme = leading_scheme(text);
    foreign.host = std::string(authority_host(text.substr(foreign.scheme.size() + 1)));
    if (!foreign.host.empty()) return foreign;
  }
  if (why == "Relative URL without a base" || why == "Missing host" ||
      why == "Unsupported URL scheme")
    return fail(std::string("Invalid WebSocket URL: ") + kNoHostName);
  return fail("Invalid WebSocket URL: URL error: " + why);
}

}  // namespace

bool is_valid_field_name(std::string_view name) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

bool is_valid_field_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

std::string HandshakeRequest::host_field() const {
  return url.port ? url.host + ":" + std::to_string(*url.port) : url.host;
}

Expected<HandshakeRequest> build_handshake_request(std::string_view url_text,
                                                   const std::vector<WsHeader>& headers) {
  auto parsed = parse_url(url_text);
  if (!parsed) return parsed.failure();
  HandshakeRequest request{std::move(*parsed), {}};
  for (const WsHeader& header : headers) {
    if (!is_valid_field_name(header.key)) return fail("Invalid header name: " + header.key);
    if (!is_valid_field_value(header.value)) return fail("Invalid value for header " + header.key);
    std::erase_if(request.headers,
                  [&](const auto& field) { return equal_ignoring_case(field.first, header.key); });
    request.headers.emplace_back(header.key, header.value);
  }
  return request;
}

}  // namespace quorvelin::websocket
