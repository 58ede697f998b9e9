#pragma once
// What the window's page downloads (a file it made in memory and clicked a download link for)
// is saved into the user's download folder under the page's file name, never over a file
// already there, and the user is told where it went or why it failed.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quorvelin {

struct DownloadNotice {
  std::string message;  // "Saved report.json to Downloads", "Could not save report.json"
  std::string detail;   // the file's full path, or the reason it failed
  bool failed = false;
};

// Handles every download of `context` from now on; `notify` runs on the main thread once per
// download, when it has ended.
void save_downloads(WebKitWebContext* context, std::function<void(DownloadNotice)> notify);

}  // namespace quorvelin
