#pragma once
// The mock store file "mock-servers.json": the interface's own text, kept byte for byte.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::mock {

inline constexpr std::string_view kStoreFileName = "mock-servers.json";

// The file's text, or nothing when there is no file. Blocks.
Expected<std::optional<std::string>> load_store(const std::filesystem::path& folder);

// Writes `data` to a private temporary file of its own in the folder, flushes it to disk and
// renames it over the store; a failed save removes it. Saves run one at a time. Blocks.
Expected<void> save_store(const std::filesystem::path& folder, std::string_view data);

}  // namespace quorvelin::mock
