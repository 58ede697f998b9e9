#pragma once
// The default carrier: one GTK window with a WebKitGTK web view. The interface is served through
// the "quorvelin" URI scheme (origin quorvelin://app), frames arrive through the script message
// handler "quorvelin" and leave through window.__quorvelinReceive(text), called in the order they
// were sent by scripts evaluated on the main thread, a batch of frames in each.

#include <functional>
#include <string>

#include "config/app_context.h"
#include "core/expected.h"
#include "shell/shell.h"

namespace quorvelin {

// What a caller may watch while the window runs (the desktop tests use it).
struct DesktopObserver {
  // The page finished loading; `uri` is the web view's address and `evaluate` runs a script in
  // the page (any thread, in the order given). Main thread.
  std::function<void(const std::string& uri, std::function<void(std::string script)> evaluate)>
      page_loaded;
  // A frame handed to the page. Main thread.
  std::function<void(const std::string& frame)> frame_sent;
};

// Runs on the main thread until the window is closed or a stop signal arrives.
Expected<void> run_desktop_carrier(Shell& shell, const AppContext& context,
                                   DesktopObserver observer = {});

}  // namespace quorvelin
