#include "platform/package_identity.h"

#include <system_error>

namespace quorvelin::platform {

std::int32_t package_full_name_status_for(const std::filesystem::path& executable) {
  auto text = executable.lexically_normal().generic_string();
  bool packaged = text.starts_with("/usr/") && !text.starts_with("/usr/local/");
  return packaged ? kErrorInsufficientBuffer : kAppModelErrorNoPackage;
}

std::int32_t current_package_full_name_status() {
  // Resolved once: the executable does not move while the program runs.
  static const std::int32_t status = [] {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? kAppModelErrorNoPackage : package_full_name_status_for(executable);
  }();
  return status;
}

}  // namespace quorvelin::platform
