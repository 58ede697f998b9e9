#pragma once
// The application shell: built once at start-up (state objects, shell features, the command
// handler), then run by a carrier that brings the pages' calls in and takes answers and events
// out. Calls named "plugin:<feature>|<command>" go to the shell's own features and never reach
// the command handler.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "runtime/runtime.h"
#include "shell/app_handle.h"
#include "shell/command_call.h"
#include "shell/state_store.h"

namespace quorvelin {

// Returns false, leaving the call untouched, when the name is not one of its commands.
using CommandHandler = std::function<bool(AppHandle& app, CommandCall& call)>;

// One shell feature, reached by calls named "plugin:<name>|<command>".
struct ShellFeature {
  std::string name;
  std::function<void(AppHandle& app, const std::string& command, CommandCall call)> handle;
};

// Rejects a "plugin:<feature>|<command>" call that no feature answers. A name the permission
// table grants has no meaning in this shell, and the answer says so; any other name was not found.
void reject_unanswered(Reply& reply, std::string_view command_key);

class Shell {
 public:
  Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell();

  template <class T>
  void manage(std::shared_ptr<T> object) {
    state_.manage(std::move(object));
  }
  void add_feature(ShellFeature feature);
  void set_command_handler(CommandHandler handler);

  AppHandle& app() { return app_; }
  Runtime& runtime() { return *runtime_; }

  // Routes one call: a shell feature, the command handler, or "Command {} not found".
  void deliver(CommandCall call);

 private:
  std::unique_ptr<Runtime> runtime_;
  StateStore state_;
  AppHandle app_;
  std::vector<ShellFeature> features_;
  CommandHandler handler_;
};

}  // namespace quorvelin
