#pragma once
// Whether the program runs as an installed package: the Linux side of the application-model
// query for the current package's full name.

#include <cstdint>
#include <filesystem>

namespace quorvelin::platform {

// Status codes of the query, as the application model defines them.
inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorInsufficientBuffer = 122;
inline constexpr std::int32_t kAppModelErrorNoPackage = 15700;

// Asked with no buffer: kAppModelErrorNoPackage when the program has no package identity, else
// kErrorInsufficientBuffer (the name would need room). A program installed by the package
// manager lives under /usr (but not /usr/local); one run from its own folder is not packaged.
std::int32_t current_package_full_name_status();

// The same decision for a given executable path.
std::int32_t package_full_name_status_for(const std::filesystem::path& executable);

}  // namespace quorvelin::platform
