#pragma once
// Starting the program again in place of the running one.

#include <filesystem>
#include <string>
#include <vector>

#include "core/expected.h"

namespace quorvelin::platform {

// The program's own file, as it was when the program started (an update may replace the file
// later; the path stays the same).
const std::filesystem::path& executable_path();

// Marks every open descriptor above standard error close-on-exec, so no listening socket or
// other handle reaches the new process, then executes the program again with `arguments`.
// Returns only on failure.
Failure restart_program(const std::vector<std::string>& arguments);

}  // namespace quorvelin::platform
