#pragma once
// Installing the proxy's certificate authority into the machine root store and removing it,
// through PowerShell runs that ask for administrator rights, and asking whether it is there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::proxy {

inline constexpr std::string_view kInstalledCountScript =
    "(Get-ChildItem Cert:\\LocalMachine\\Root | Where-Object { $_.Subject -like '*Quorvelin Proxy "
    "CA*' } | Measure-Object).Count";

// Whether a certificate named like our authority is in the machine root store; false when the
// authority's files are missing or the query fails.
bool is_ca_installed(const std::filesystem::path& app_data_dir);

// Generates the authority when needed, then imports it elevated; succeeds only when the store
// has it afterwards.
Expected<void> install_ca_certificate(const std::filesystem::path& app_data_dir);
// Removes the certificate of the current ca.pem from the store, elevated; succeeds only when it
// is gone afterwards.
Expected<void> uninstall_ca_certificate(const std::filesystem::path& app_data_dir);

// The scripts, with every path already escaped for its single-quoted literal.
std::string install_script(const std::filesystem::path& certificate);
std::string install_launch_command(const std::filesystem::path& script);
std::string thumbprint_script(const std::filesystem::path& certificate);
std::string removal_script(std::string_view thumbprint);
std::string thumbprint_count_script(std::string_view thumbprint);

// The count a store query printed, trimmed, with an optional leading plus sign.
std::optional<std::uint32_t> parse_certificate_count(std::string_view output);

}  // namespace quorvelin::proxy
