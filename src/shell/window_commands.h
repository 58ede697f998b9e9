#pragma once
// The window commands a page of the desktop window sends ("plugin:window|<name>"), answered
// from one table of names.

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "records/reply.h"

namespace quorvelin {

// The last mouse press on the window, where a drag of the window starts.
struct MousePress {
  int button = 0;
  int x = 0;
  int y = 0;
  guint32 time = 0;
};

// Runs `command` on `window` and answers `reply`; a name the table lacks is rejected as a call
// that no feature answers.
void run_window_command(GtkWindow* window, const std::optional<MousePress>& press,
                        std::string_view command, Reply reply);

}  // namespace quorvelin
