#pragma once
// The per-user application data folder: $XDG_DATA_HOME/invalid.tolvaro.quorvelin, with
// ~/.local/share standing in for an unset XDG_DATA_HOME.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/expected.h"

namespace quorvelin::platform {

inline constexpr std::string_view kApplicationIdentifier = "invalid.tolvaro.quorvelin";

// The folder need not exist.
Expected<std::filesystem::path> app_data_dir();

// Creates `folder` and each missing folder above it readable by the user alone (0700), and makes
// an existing `folder` so: what the program keeps is nobody else's to list.
std::error_code create_private_folder(const std::filesystem::path& folder);

}  // namespace quorvelin::platform
