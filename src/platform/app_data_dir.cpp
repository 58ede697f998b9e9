/*
 * Works out the per-user data folder from the environment without touching the disk, and creates a
 * given folder with access for the user alone.
 */
#include "platform/app_data_dir.h"

#include <sys/stat.h>

#include <cerrno>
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

std::error_code create_private_folder(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    // For /a/b this tries /, /a and /a/b in turn; parts that exist are passed over with their mode
    // unchanged.
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return std::error_code(errno, std::generic_category());
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::error_code(errno, std::generic_category());
  // mkdir reports EEXIST for a plain file too, so the result must be checked.
  if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // Needed for a folder that existed before, whose mode mkdir leaves alone.
  if (::chmod(folder.c_str(), 0700) != 0) return std::error_code(errno, std::generic_category());
  return {};
}

}  // namespace quorvelin::platform
