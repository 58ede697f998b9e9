#pragma once
// A small absolute-URL reader for proxy request targets: scheme, host, port, path and query,
// after the WHATWG URL Standard's rules for the parts the proxy shows and forwards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelin::proxy {

struct AbsoluteUrl {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address keeps its brackets; empty when none
  std::optional<std::uint16_t> port;  // absent when none was written or it is the default
  std::string path;
  std::optional<std::string> query;  // without "?"; present but empty for a bare "?"

  std::uint16_t effective_port() const;  // the port, else the scheme's default (0 when none)
  std::string origin_form() const;       // path, then "?" and the query when present
};

std::optional<AbsoluteUrl> parse_absolute_url(std::string_view text);

}  // namespace quorvelin::proxy
