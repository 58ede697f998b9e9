#pragma once
// Start-up: the shared state, the repair thread, the shell with its features and the command
// dispatcher, the compiled-in context, then the carrier's event loop on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace quorvelin {

// Exit status of every start-up failure.
inline constexpr int kStartupFailureStatus = 101;

// Registers the four shared state objects in their order, the shell features and the command
// dispatcher. Tests assemble their in-process shell with it too.
void assemble_shell(Shell& shell);

// The program: returns the process exit status.
int run_application(const std::vector<std::string>& arguments);

}  // namespace quorvelin
