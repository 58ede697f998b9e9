#include "shell/features.h"

namespace quorvelin {

// The features come with the page carriers; until then there is nothing to register.
void register_shell_features(Shell&) {}

}  // namespace quorvelin
