#include "proxy/orphan_repair.h"

namespace quorvelin {

// The system proxy settings are not switched by this build yet, so nothing can be orphaned.
Expected<void> clean_orphaned_proxy() { return {}; }

}  // namespace quorvelin
