#pragma once
// Where the window saves what the page downloads: the user's download folder as xdg-user-dirs
// names it (XDG_DOWNLOAD_DIR in user-dirs.dirs), else ~/Downloads, and a file name in it that
// is the page's own, kept inside the folder and never over a file already there.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::platform {

// The download folder; it need not exist.
Expected<std::filesystem::path> download_folder();

// `suggested` reduced to a plain file name: no folder part, no control characters, never "."
// or ".."; "download" when nothing is left.
std::string safe_file_name(std::string_view suggested);

// `folder`/`name`, or "stem (1).ext", "stem (2).ext"... when that file exists.
std::filesystem::path unused_file_path(const std::filesystem::path& folder, std::string_view name);

}  // namespace quorvelin::platform
