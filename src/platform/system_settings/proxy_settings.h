#pragma once
// The system proxy settings that a mock server's pass-through client takes, read once when the
// server starts: the process environment first, then the current user's Internet Settings.

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quorvelin::system_settings {

// Empty texts mean "none".
struct ProxySettings {
  std::string http;
  std::string https;
  std::string all;
  std::string no_proxy;  // comma-separated exemptions, reached directly

  friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// The proxy values of the Internet Settings key.
struct InternetSettings {
  bool enabled = false;   // ProxyEnable is non-zero
  std::string server;     // ProxyServer
  std::string overrides;  // ProxyOverride, entries separated by ";"
};

// ALL_PROXY, HTTP_PROXY, HTTPS_PROXY and NO_PROXY, each name tried in upper case, then lower.
ProxySettings environment_proxy_settings();

// The PowerShell script that prints the Internet Settings values, and the reading of its output.
std::string internet_settings_script();
InternetSettings parse_internet_settings(std::string_view script_output);

// Where the environment named no proxy for a scheme (neither its own variable nor ALL_PROXY),
// an enabled ProxyServer serves it; without NO_PROXY, ProxyOverride becomes the exemption list
// (";" turned into ",", every "*." removed).
ProxySettings merge_internet_settings(ProxySettings from_environment,
                                      const InternetSettings& internet);

// Everything above, with the Internet Settings read through PowerShell (skipped when it cannot
// run); no proxy at all when REQUEST_METHOD is set, since a CGI request could set HTTP_PROXY.
// Blocks while PowerShell runs.
ProxySettings read_proxy_settings();

// Whether `host` is on a comma-separated exemption list: "*" exempts every host; an entry
// exempts itself and its subdomains (a leading "." is ignored), an entry with "*" matches as a
// wildcard pattern, and an address with "/bits" exempts its network.
bool is_exempt_from_proxy(std::string_view exemptions, std::string_view host);

// The proxy a request to `target` goes through, or empty for a direct connection: the scheme's
// own proxy, else ALL_PROXY, unless the host is exempt.
std::string proxy_for(const ProxySettings& settings, const url::Url& target);

}  // namespace quorvelin::system_settings
