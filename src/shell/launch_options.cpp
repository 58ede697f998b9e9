/*
 * Turns the program's arguments into launch options, or into a failure whose text says what was
 * wrong. One pass reads the arguments from left to right and stops at the first bad one; rules
 * between options are checked after it, so their order does not matter. Parsing starts at index 0,
 * so the list must not include the program's name.
 */
#include "shell/launch_options.h"

#include <charconv>

namespace quorvelin {
namespace {

Expected<std::uint16_t> port_number(const std::string& text) {
  unsigned value = 0;
  // Reading stops at the first non-digit, so `80x` yields 80 with the end short of the text and is
  // refused. 70000 fits the unsigned value and is caught by the range test.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 65535)
    return fail("--port needs a number from 0 to 65535, not `" + text + "`");
  return static_cast<std::uint16_t>(value);
}

}  // namespace

Expected<LaunchOptions> parse_launch_options(const std::vector<std::string>& arguments) {
  LaunchOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--serve" || argument == "--no-window") {
      options.serve = true;
    } else if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--port" || argument.starts_with("--port=")) {
      std::string value;
      if (argument == "--port") {
        if (i + 1 == arguments.size()) return fail("--port needs a number");
        // Takes the next argument whatever it looks like and steps past it, so `--port --serve`
        // fails as a bad number.
        value = arguments[++i];
      } else {
        // The prefix `--port=` is 7 characters long, so `--port=8080` leaves 8080; with nothing
        // after it, the empty text is refused by port_number.
        value = argument.substr(7);
      }
      auto port = port_number(value);
      if (!port) return port.failure();
      options.port = *port;
    } else {
      return fail("unknown argument `" + argument +
                  "` (usage: quorvelin [--automation | --serve [--port N]])");
    }
  }
  if (options.port && !options.serve) return fail("--port needs --serve");
  if (options.automation && options.serve)
    return fail("--automation drives the window, not --serve");
  return options;
}

}  // namespace quorvelin
