/*
 * Accepts an address by matching its scheme against a regular expression, then starts xdg-open for
 * it and leaves a detached thread waiting for that process to end.
 */
#include "shell/open_url.h"

#include <regex>
#include <string>
#include <thread>

#include "platform/spawn.h"

namespace quorvelin {

bool is_openable_url(std::string_view url) {
  // At least two characters must follow the scheme part, the first a word character: `tel:12`
  // passes, `tel:1` fails because `.+` finds nothing left.
  static const std::regex kPattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  if (url.size() > 64 * 1024) return false;
  // `.` stops at line breaks; an address never holds one, so one is refused.
  return std::regex_search(url.begin(), url.end(), kPattern,
                           std::regex_constants::match_continuous) &&
         std::string_view(url).find_first_of("\r\n") == std::string_view::npos;
}

Expected<void> open_url(std::string_view url) {
  if (!is_openable_url(url))
    return fail(
        "Scoped shell IPC command `open` only accepts http, https, mailto and tel "
        "addresses: " +
        std::string(url));
  auto child = platform::spawn_program("xdg-open", {std::string(url)});
  if (!child) return fail("Failed to open " + std::string(url) + ": " + child.error());
  // Success means xdg-open started; how it ends is not reported.
  std::thread([pid = *child] { platform::wait_for_exit(pid); }).detach();
  return {};
}

}  // namespace quorvelin
