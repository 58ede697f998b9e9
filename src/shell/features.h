#pragma once
// The shell's own features the interface may call (besides the events and the window, which
// each carrier's page bridge answers): "updater" (check, download_and_install, download,
// install), "shell" (open), "process" (restart, exit), "app" (version, shell_version, name,
// identifier, the outside services' addresses), "secure-storage" (get, set, delete) and
// "resources" (close, for update offers). Permitted names with no meaning here are refused as not available on Linux.

#include "shell/shell.h"

namespace quorvelin {

// Registers, in this order, the update feature, the URL-opening feature and the restart
// feature, then the application information and protected storage.
void register_shell_features(Shell& shell);

}  // namespace quorvelin
