#pragma once
// The default carrier: one GTK window with a WebKitGTK web view. The interface is served through
// the "quorvelin" URI scheme (origin quorvelin://app), frames arrive through the script message
// handler "quorvelin" and leave through window.__quorvelinReceive(text), called in the order they
// were sent by scripts evaluated on the main thread, a batch of frames in each.
// The window is dark from its first frame, saves the page's downloads (desktop_downloads.h),
// loads the page again when its process ends, and lets the page answer a close request first:
// the window manager's close reaches a page that listens as "window://close-requested".
// What the user should know reaches the page as "window://notice" {message, detail, failed}.

#include <functional>
#include <string>

#include "config/app_context.h"
#include "core/expected.h"
#include "platform/instance_lock.h"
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

struct DesktopOptions {
  // Lets a WebDriver session (WebKitWebDriver) drive the window's web view; ending the session
  // closes the window. Never allowed otherwise.
  bool automation = false;
  // Later starts on the same data folder ask through it to bring the window forward.
  platform::InstanceLock* instance = nullptr;
};

// Runs on the main thread until the window is closed or a stop signal arrives.
Expected<void> run_desktop_carrier(Shell& shell, const AppContext& context,
                                   DesktopOptions options = {}, DesktopObserver observer = {});

}  // namespace quorvelin
