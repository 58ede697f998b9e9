#pragma once
// The update feature: "check" fetches the release description from the configured endpoint and
// offers a newer version; "download_and_install" (or "download" then "install") downloads that
// version's package, reporting progress through an ordered channel, checks its minisign
// signature with the configured key before anything is written, and replaces the program's file
// with it.
//
// Release description (JSON): {"version", "notes", "pub_date", "mandatory",
//   "platforms": {"linux-x86_64": {"url", "signature"}}}; "url" and "signature" may also stand
//   at the top level. "signature" is Base64 of a minisign signature file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "json/json.h"
#include "records/reply.h"
#include "shell/app_handle.h"

namespace quorvelin {

class Updater {
 public:
  // `install_target` is the program file that an installed update replaces.
  explicit Updater(std::filesystem::path install_target);

  // Answers an offer {rid, currentVersion, version, date, body, rawJson}, or null when the
  // running version is the newest. Blocking: run it off the runtime's workers.
  void check(const AppContext& context, Reply reply);
  // Arguments {onEvent: a channel id, rid: an offer's handle}. Blocking as well.
  void download_and_install(AppHandle& app, const AppContext& context, const Json& args,
                            Reply reply);
  // The same in two steps: download() fetches and verifies the package and keeps it with the
  // offer; install() {rid} writes the kept package.
  void download(AppHandle& app, const AppContext& context, const Json& args, Reply reply);
  void install(const Json& args, Reply reply);
  // Forgets an offer and any package kept for it; false when there was none.
  bool close(std::int64_t rid);

 private:
  struct Offer {
    std::string version;
    std::string url;
    std::string signature;
    std::optional<std::string> package;  // downloaded and verified, waiting for install()
  };
  // Takes the offer `rid` names and marks an install as running, or says why not.
  Expected<Offer> begin(const Json& args, const std::string& command);
  void finish();
  Expected<std::string> download_verified(AppHandle& app, const AppContext& context,
                                          const Offer& offer, std::optional<std::int64_t> channel);
  std::filesystem::path install_target_;
  std::mutex mutex_;
  std::int64_t next_rid_ = 1;
  std::map<std::int64_t, Offer> offers_;
  bool installing_ = false;
};

// Whether `candidate` is a newer semantic version than `current` ("v" prefixes allowed).
bool is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace quorvelin
