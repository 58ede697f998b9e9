#pragma once
// Reading what the PowerShell scripts print: trimmed values, decimal numbers, key=value lines;
// and the registry key the proxy scripts share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelin::platform {

// The registry key of the current user's proxy settings, which several scripts read or write.
inline constexpr std::string_view kInternetSettingsPath =
    "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// `text` without ASCII white space at either end.
std::string_view trim_space(std::string_view text);

// An unsigned decimal number of at most `maximum`, with an optional leading plus sign and
// nothing else around it.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, std::uint64_t maximum);

// The trimmed rest of the last line of `output` that begins with `prefix`; empty when none does.
// Lines end at LF, with a CR before it dropped.
std::string last_prefixed_value(std::string_view output, std::string_view prefix);

}  // namespace quorvelin::platform
