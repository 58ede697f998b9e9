#pragma once
// Runs the shell on the main thread until the application ends: the carrier brings the pages'
// calls to the shell and takes answers and events back to them.

#include <string>
#include <vector>

#include "config/app_context.h"
#include "core/expected.h"
#include "shell/shell.h"

namespace quorvelin {

// `arguments` are the program's command-line arguments after the program name.
Expected<void> run_carrier(Shell& shell, const AppContext& context,
                           const std::vector<std::string>& arguments);

}  // namespace quorvelin
