#pragma once
// The shell's own features the interface may call: updates, opening URLs, restarting.

#include "shell/shell.h"

namespace quorvelin {

// Registers, in this order, the update feature, the URL-opening feature and the restart feature.
void register_shell_features(Shell& shell);

}  // namespace quorvelin
