#include "platform/system_settings/system_proxy.h"

#include <string>

#include "platform/powershell.h"
#include "platform/script_output.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace quorvelin::system_settings {
namespace {

constexpr std::string_view kLineJoint = "\n             ";  // LF and 13 spaces
constexpr std::string_view kBypassList = "localhost;127.*;*.local;<local>";

}  // namespace

std::string enable_system_proxy_script(std::uint16_t port) {
  const std::string server = "localhost:" + std::to_string(port);
  const std::string url = "http://localhost:" + std::to_string(port);
  return platform::fill_script(
      "$p = '{}'; Set-ItemProperty -Path $p -Name ProxyEnable -Value 1; Set-ItemProperty -Path $p "
      "-Name ProxyServer -Value '{}'; Set-ItemProperty -Path $p -Name ProxyOverride -Value '{}'; "
      "# --- User env vars (persisted across reboots, picked up by new processes) ---{}"
      "[Environment]::SetEnvironmentVariable('HTTP_PROXY',  '{}', 'User'); "
      "[Environment]::SetEnvironmentVariable('HTTPS_PROXY', '{}', 'User'); "
      "[Environment]::SetEnvironmentVariable('NO_PROXY',    'localhost,127.*,*.local', 'User'); "
      "# --- WinHTTP (best-effort; fails silently without elevation) ---{}"
      "try { netsh winhttp set proxy '{}' '{}' | Out-Null } catch {}",
      {platform::kInternetSettingsPath, server, kBypassList, kLineJoint, url, url, kLineJoint,
       server, kBypassList});
}

std::string disable_system_proxy_script() {
  return platform::fill_script(
      "Set-ItemProperty -Path '{}' -Name ProxyEnable -Value 0; # --- User env vars ---{}"
      "[Environment]::SetEnvironmentVariable('HTTP_PROXY',  $null, 'User'); "
      "[Environment]::SetEnvironmentVariable('HTTPS_PROXY', $null, 'User'); "
      "[Environment]::SetEnvironmentVariable('NO_PROXY',    $null, 'User'); "
      "# --- WinHTTP (best-effort) ---{}"
      "try { netsh winhttp reset proxy | Out-Null } catch {}",
      {platform::kInternetSettingsPath, kLineJoint, kLineJoint});
}

std::string read_system_proxy_script() {
  return platform::fill_script(
      "$p = Get-ItemProperty -Path '{}'; Write-Output ('enable=' + $p.ProxyEnable); "
      "Write-Output ('server=' + $p.ProxyServer)",
      {platform::kInternetSettingsPath});
}

std::optional<std::uint16_t> parse_local_proxy_port(std::string_view address) {
  std::string_view text = platform::trim_space(address);
  if (text.starts_with("http://")) text.remove_prefix(7);
  if (text.starts_with("https://")) text.remove_prefix(8);
  while (text.ends_with('/')) text.remove_suffix(1);
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = text.substr(0, colon);
  if (!text::equals_ignoring_ascii_case(host, "localhost") && host != "127.0.0.1")
    return std::nullopt;
  const auto port = platform::parse_unsigned_decimal(text.substr(colon + 1), 65535);
  if (!port) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

SystemProxyState parse_system_proxy_output(std::string_view output) {
  const std::string text = text::to_valid_utf8(output);
  SystemProxyState state;
  state.enabled = platform::last_prefixed_value(text, "enable=") == "1";
  if (state.enabled)
    state.localPort = parse_local_proxy_port(platform::last_prefixed_value(text, "server="));
  return state;
}

Expected<void> apply_system_proxy(bool enable, std::uint16_t port) {
  auto ran = platform::run_powershell(enable ? enable_system_proxy_script(port)
                                             : disable_system_proxy_script());
  if (!ran) return ran.failure();
  if (ran->status != 0)
    return fail("Failed to set system proxy: " + text::to_valid_utf8(ran->standard_error));
  return {};
}

Expected<SystemProxyState> read_system_proxy() {
  auto ran = platform::run_powershell(read_system_proxy_script());
  if (!ran) return ran.failure();
  return parse_system_proxy_output(ran->standard_output);
}

}  // namespace quorvelin::system_settings
