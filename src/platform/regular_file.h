#pragma once
// Reading a file the user or another program named: only a regular file, never blocking on a FIFO
// or device, and never more than the caller can hold.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/expected.h"

namespace quorvelin::platform {

// The whole content of the regular file at `path`, at most `max_bytes` long. A folder, FIFO,
// device or socket, a larger file and every read error fail with a short text ("not a regular
// file", "file is larger than 64 MiB", or the system's own words).
Expected<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

// How many bytes of room past a content of `size` bytes to keep.
using RoomFor = std::size_t (*)(std::size_t size);

// The same, with an absent file as no content rather than an error. The text keeps room for
// `spare(size)` more bytes, for a caller that grows it in place (quoting it as a JSON string)
// rather than copying it into a larger block.
Expected<std::optional<std::string>> read_regular_file_if_present(const std::filesystem::path& path,
                                                                  std::size_t max_bytes,
                                                                  RoomFor spare = nullptr);

}  // namespace quorvelin::platform
