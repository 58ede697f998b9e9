#pragma once
// Pointing the current user's Windows proxy settings (Internet Settings, the user's
// HTTP_PROXY/HTTPS_PROXY/NO_PROXY and, where permitted, WinHTTP) at our proxy and switching
// them off, through PowerShell scripts; and reading which local port they point at.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "records/result_records.h"

namespace quorvelin::system_settings {

std::string enable_system_proxy_script(std::uint16_t port);
std::string disable_system_proxy_script();
std::string read_system_proxy_script();

// The port of "localhost:N" or "127.0.0.1:N" (an http:// or https:// prefix and trailing
// slashes allowed); nothing for any other address.
std::optional<std::uint16_t> parse_local_proxy_port(std::string_view address);

// The Internet Settings state from what the read script printed.
SystemProxyState parse_system_proxy_output(std::string_view output);

// Switches the settings on at `port`, or off (the port is then unused).
Expected<void> apply_system_proxy(bool enable, std::uint16_t port);
Expected<SystemProxyState> read_system_proxy();

}  // namespace quorvelin::system_settings
