#include "shell/carrier.h"

#include "shell/browser_carrier.h"
#include "shell/desktop_carrier.h"
#include "shell/launch_options.h"

namespace quorvelin {

Expected<void> run_carrier(Shell& shell, const AppContext& context,
                           const std::vector<std::string>& arguments) {
  auto options = parse_launch_options(arguments);
  if (!options) return options.failure();
  shell.app().set_launch(context, arguments);
  if (options->serve) return run_browser_carrier(shell, options->port);
  return run_desktop_carrier(shell, context);
}

}  // namespace quorvelin
