#pragma once
// The per-user application data folder: $XDG_DATA_HOME/invalid.tolvaro.quorvelin, with
// ~/.local/share standing in for an unset XDG_DATA_HOME.

#include <filesystem>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::platform {

inline constexpr std::string_view kApplicationIdentifier = "invalid.tolvaro.quorvelin";

// The folder need not exist.
Expected<std::filesystem::path> app_data_dir();

}  // namespace quorvelin::platform
