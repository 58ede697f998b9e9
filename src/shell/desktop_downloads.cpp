/*
 * Gives each download of a web context a record of its own, attached to the download object, which
 * the signal handlers fill in from the choice of a destination to the end. The first failure text
 * stays in that record and decides which notice is sent. More than one handler can see the same
 * download end, so they share one guarded way of telling.
 */
#include "shell/desktop_downloads.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/download_folder.h"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;

using NotifyDownload = std::function<void(DownloadNotice)>;

// One download from its start to its end, owned by the download object.
struct SavedFile {
  NotifyDownload notify;
  std::string name;  // as saved
  fs::path path;
  bool created = false;  // the file at `path` is this download's own
  std::string error;     // the first failure
  bool told = false;
};

SavedFile& saved_file(WebKitDownload* download) {
  return *static_cast<SavedFile*>(g_object_get_data(G_OBJECT(download), "quorvelin-saved-file"));
}

// WebKit emits "finished" after "failed" as well, so a failed download gets here more than once;
// the flag lets only the first call notify.
void tell_once(SavedFile& file) {
  if (file.told) return;
  file.told = true;
  if (file.error.empty()) {
    file.notify({"Saved " + file.name + " to " + file.path.parent_path().filename().string(),
                 file.path.string(), false});
  } else {
    file.notify({"Could not save " + file.name, file.error, true});
  }
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  SavedFile& file = saved_file(download);
  file.name = platform::safe_file_name(suggested ? suggested : "");
  auto folder = platform::download_folder();
  std::error_code error;
  if (folder) fs::create_directories(*folder, error);
  if (!folder || error) {
    file.error =
        folder ? "cannot create " + folder->string() + ": " + error.message() : folder.error();
    // Told before the cancel, so the "failed" signal that the cancel brings finds the notice sent
    // and the real reason already kept.
    tell_once(file);
    webkit_download_cancel(download);
    return TRUE;
  }
  file.path = platform::unused_file_path(*folder, file.name);
  // The chosen path may bear another name than the one asked for, so the notice takes its name
  // from the path.
  file.name = file.path.filename().string();
  gchar* uri = g_filename_to_uri(file.path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  SavedFile& file = saved_file(download);
  if (file.error.empty()) file.error = error ? error->message : "the download failed";
  // A file begun and left half-written is no download.
  if (file.created) {
    std::error_code ignored;
    fs::remove(file.path, ignored);
  }
  tell_once(file);
}

// Until this has run, on_download_failed leaves whatever is at the path alone.
void on_destination_created(WebKitDownload* download, const gchar*, gpointer) {
  saved_file(download).created = true;
}

void on_download_finished(WebKitDownload* download, gpointer) {
  tell_once(saved_file(download));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer notify_pointer) {
  auto* file =
      new SavedFile{.notify = *static_cast<NotifyDownload*>(notify_pointer), .name = "download"};
  g_object_set_data_full(G_OBJECT(download), "quorvelin-saved-file", file,
                         [](gpointer data) { delete static_cast<SavedFile*>(data); });
  // A file that turns up at the chosen path in the meantime makes the download fail instead of
  // being replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_destination_created), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

}  // namespace

void save_downloads(WebKitWebContext* context, std::function<void(DownloadNotice)> notify) {
  // The heap copy outlives this call; the closure's destroy callback deletes it once the handler
  // is gone.
  auto* kept = new NotifyDownload(std::move(notify));
  g_signal_connect_data(
      context, "download-started", G_CALLBACK(on_download_started), kept,
      [](gpointer data, GClosure*) { delete static_cast<NotifyDownload*>(data); }, GConnectFlags{});
}

}  // namespace quorvelin
