#pragma once
// The program's command line: `quorvelin` opens the window; `quorvelin --serve [--port N]`
// serves the interface to a browser instead; `quorvelin --automation` opens a window that a
// WebDriver session (WebKitWebDriver) may drive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"

namespace quorvelin {

struct LaunchOptions {
  bool serve = false;
  bool automation = false;
  std::optional<std::uint16_t> port;
};

Expected<LaunchOptions> parse_launch_options(const std::vector<std::string>& arguments);

}  // namespace quorvelin
