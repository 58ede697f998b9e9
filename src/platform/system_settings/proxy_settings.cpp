#include "platform/system_settings/proxy_settings.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <charconv>
#include <cstdlib>

#include "platform/powershell.h"
#include "platform/script_output.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::system_settings {

namespace {

std::string environment(const char* upper) {
  if (const char* value = std::getenv(upper); value && *value) return value;
  std::string lower = text::ascii_lower(upper);
  if (const char* value = std::getenv(lower.c_str()); value && *value) return value;
  return {};
}

// ProxyServer is either one address for every scheme or "http=a:1;https=b:2".
std::string server_for_scheme(std::string_view server, std::string_view scheme) {
  if (server.find('=') == std::string_view::npos)
    return std::string(text::trim_white_space(server));
  while (!server.empty()) {
    std::size_t end = server.find(';');
    std::string_view entry = text::trim_white_space(server.substr(0, end));
    std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos &&
        text::ascii_lower(text::trim_white_space(entry.substr(0, equals))) == scheme)
      return std::string(text::trim_white_space(entry.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    server.remove_prefix(end + 1);
  }
  return {};
}

std::string exemptions_from_overrides(std::string_view overrides) {
  std::string joined;
  for (char c : overrides) joined += c == ';' ? ',' : c;
  std::string cleaned;
  for (std::size_t at = 0; at < joined.size(); ++at) {
    if (joined.compare(at, 2, "*.") == 0) {
      ++at;
      continue;
    }
    cleaned += joined[at];
  }
  return cleaned;
}

// "*" stands for any run of characters, everything else for itself.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool in_network(std::string_view entry, std::string_view host) {
  std::size_t slash = entry.find('/');
  unsigned bits = 0;
  auto [end, error] = std::from_chars(entry.data() + slash + 1, entry.data() + entry.size(), bits);
  if (error != std::errc() || end != entry.data() + entry.size()) return false;
  boost::system::error_code bad_network, bad_host;
  auto network = boost::asio::ip::make_address(std::string(entry.substr(0, slash)), bad_network);
  auto address = boost::asio::ip::make_address(std::string(host), bad_host);
  if (bad_network || bad_host || network.is_v4() != address.is_v4()) return false;
  if (address.is_v4()) {
    if (bits > 32) return false;
    return boost::asio::ip::network_v4(address.to_v4(), bits).network() ==
           boost::asio::ip::network_v4(network.to_v4(), bits).network();
  }
  if (bits > 128) return false;
  return boost::asio::ip::network_v6(address.to_v6(), bits).network() ==
         boost::asio::ip::network_v6(network.to_v6(), bits).network();
}

std::string without_brackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return text::ascii_lower(host);
}

}  // namespace

ProxySettings environment_proxy_settings() {
  ProxySettings settings;
  settings.all = environment("ALL_PROXY");
  settings.http = environment("HTTP_PROXY");
  settings.https = environment("HTTPS_PROXY");
  settings.no_proxy = environment("NO_PROXY");
  return settings;
}

std::string internet_settings_script() {
  return platform::fill_script(
      "$p = Get-ItemProperty -Path '{}'; Write-Output ('enable=' + $p.ProxyEnable); "
      "Write-Output ('server=' + $p.ProxyServer); Write-Output ('override=' + $p.ProxyOverride)",
      {platform::kInternetSettingsPath});
}

InternetSettings parse_internet_settings(std::string_view script_output) {
  const std::string output = text::to_valid_utf8(script_output);
  InternetSettings settings;
  const std::string enable = platform::last_prefixed_value(output, "enable=");
  unsigned long long number = 0;
  auto [end, error] = std::from_chars(enable.data(), enable.data() + enable.size(), number);
  settings.enabled = error == std::errc() && end == enable.data() + enable.size() && number != 0;
  settings.server = platform::last_prefixed_value(output, "server=");
  settings.overrides = platform::last_prefixed_value(output, "override=");
  return settings;
}

ProxySettings merge_internet_settings(ProxySettings from_environment,
                                      const InternetSettings& internet) {
  if (!internet.enabled) return from_environment;
  ProxySettings merged = std::move(from_environment);
  if (merged.http.empty() && merged.all.empty())
    merged.http = server_for_scheme(internet.server, "http");
  if (merged.https.empty() && merged.all.empty())
    merged.https = server_for_scheme(internet.server, "https");
  if (merged.no_proxy.empty()) merged.no_proxy = exemptions_from_overrides(internet.overrides);
  return merged;
}

ProxySettings read_proxy_settings() {
  if (std::getenv("REQUEST_METHOD")) return {};
  ProxySettings settings = environment_proxy_settings();
  // Where PowerShell cannot run or the key cannot be read, there are no such settings.
  auto ran = platform::start_powershell(internet_settings_script());
  if (ran && ran->status == 0)
    settings =
        merge_internet_settings(std::move(settings), parse_internet_settings(ran->standard_output));
  return settings;
}

bool is_exempt_from_proxy(std::string_view exemptions, std::string_view host) {
  const std::string name = without_brackets(host);
  while (!exemptions.empty()) {
    std::size_t end = exemptions.find(',');
    std::string entry = text::ascii_lower(text::trim_white_space(exemptions.substr(0, end)));
    exemptions.remove_prefix(end == std::string_view::npos ? exemptions.size() : end + 1);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.starts_with('.')) entry.erase(0, 1);
    entry = without_brackets(entry);
    if (entry.find('*') != std::string::npos) {
      if (wildcard_matches(entry, name)) return true;
    } else if (entry.find('/') != std::string::npos) {
      if (in_network(entry, name)) return true;
    } else if (name == entry || (name.size() > entry.size() && name.ends_with(entry) &&
                                 name[name.size() - entry.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

std::string proxy_for(const ProxySettings& settings, const url::Url& target) {
  if (is_exempt_from_proxy(settings.no_proxy, target.host)) return {};
  if (target.scheme == "http" && !settings.http.empty()) return settings.http;
  if (target.scheme == "https" && !settings.https.empty()) return settings.https;
  return settings.all;
}

}  // namespace quorvelin::system_settings
