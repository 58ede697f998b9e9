#pragma once
// Installing the proxy's certificate authority into the machine root store and removing it,
// through PowerShell runs that ask for administrator rights, and asking whether it is there.
// Where the authority's two files lie is the proxy's business (proxy::ca_paths).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::system_settings {

inline constexpr std::string_view kInstalledCountScript =
    "(Get-ChildItem Cert:\\LocalMachine\\Root | Where-Object { $_.Subject -like '*Quorvelin Proxy "
    "CA*' } | Measure-Object).Count";

// Whether a certificate named like our authority is in the machine root store; false when
// either of the authority's files is missing or the query fails.
bool is_ca_installed(const std::filesystem::path& certificate, const std::filesystem::path& key);

// Imports the authority's certificate elevated (its files exist: the caller has loaded or
// generated it); succeeds only when the store has it afterwards.
Expected<void> install_ca_certificate(const std::filesystem::path& certificate,
                                      const std::filesystem::path& key);
// Removes the certificate of that file from the store, elevated; succeeds only when it is gone
// afterwards.
Expected<void> uninstall_ca_certificate(const std::filesystem::path& certificate);

// The scripts, with every path already escaped for its single-quoted literal.
std::string install_script(const std::filesystem::path& certificate);
std::string install_launch_command(const std::filesystem::path& script);
std::string thumbprint_script(const std::filesystem::path& certificate);
std::string removal_script(std::string_view thumbprint);
std::string thumbprint_count_script(std::string_view thumbprint);

// The count a store query printed, trimmed, with an optional leading plus sign.
std::optional<std::uint32_t> parse_certificate_count(std::string_view output);

}  // namespace quorvelin::system_settings
