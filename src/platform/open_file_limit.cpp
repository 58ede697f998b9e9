#include "platform/open_file_limit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace quorvelin::platform {

Expected<void> raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return fail(std::strerror(errno));
  if (limit.rlim_cur == limit.rlim_max) return {};
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return fail(std::strerror(errno));
  return {};
}

}  // namespace quorvelin::platform
