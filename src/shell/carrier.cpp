/*
 * Turns the command line into one running carrier: it parses the options, takes the data folder's
 * instance lock, then blocks in the browser or desktop carrier until that returns.
 */
#include "shell/carrier.h"

#include <cstdio>

#include "platform/instance_lock.h"
#include "shell/browser_carrier.h"
#include "shell/desktop_carrier.h"
#include "shell/launch_options.h"

namespace quorvelin {

Expected<void> run_carrier(Shell& shell, const AppContext& context,
                           const std::vector<std::string>& arguments) {
  auto options = parse_launch_options(arguments);
  if (!options) return options.failure();
  shell.app().set_launch(context, arguments);

  // One program per data folder: two would each save over what the other saved.
  auto data_folder = shell.app().app_data_dir();
  if (!data_folder) return data_folder.failure();
  auto lock = platform::InstanceLock::take(*data_folder);
  if (!lock) return lock.failure();
  // Two levels: a failed `lock` means taking it went wrong, while an empty value inside means
  // another instance holds the folder.
  if (!*lock) {
    // With `--serve` the running instance is never asked; that start, like an unanswered request,
    // ends in the failure below.
    if (!options->serve && platform::ask_to_come_forward(*data_folder)) {
      std::fprintf(stderr, "Quorvelin is already running on %s: its window was brought forward.\n",
                   data_folder->c_str());
      return {};
    }
    return fail("Quorvelin is already running on the data folder " + data_folder->string() +
                "; close it first, or start this one with another data folder (XDG_DATA_HOME)");
  }

  if (options->serve) return run_browser_carrier(shell, options->port);
  // `lock` is a local of this function, so the pointer stays valid for the carrier's whole run.
  return run_desktop_carrier(shell, context,
                             {.automation = options->automation, .instance = &**lock});
}

}  // namespace quorvelin
