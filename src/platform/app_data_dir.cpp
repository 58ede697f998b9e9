#include "platform/app_data_dir.h"

#include <cstdlib>

namespace quorvelin::platform {

Expected<std::filesystem::path> app_data_dir() {
  // XDG asks relative values to be ignored.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/')
    return std::filesystem::path(data_home) / kApplicationIdentifier;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return fail("neither XDG_DATA_HOME nor HOME names a folder");
  return std::filesystem::path(home) / ".local" / "share" / kApplicationIdentifier;
}

}  // namespace quorvelin::platform
