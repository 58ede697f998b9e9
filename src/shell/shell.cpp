/*
 * Sends a call to the first feature whose name matches, or to the command handler when the name
 * lacks the "plugin:" prefix; a call that finds no taker is rejected through its reply.
 */
#include "shell/shell.h"

#include <string_view>

#include "config/permissions.h"

namespace quorvelin {

Shell::Shell() : runtime_(std::make_unique<Runtime>()), app_(*runtime_, state_) {}

// Services in the state store may still emit while they wind down, so they go while the app
// handle (with no sink left) still stands.
Shell::~Shell() {
  app_.set_event_sink(nullptr);
  // The workers are joined before the store is emptied, so no task on them still uses a service
  // being released.
  runtime_->stop();
  state_.clear();
}

void Shell::add_feature(ShellFeature feature) {
  features_.push_back(std::move(feature));
}

void Shell::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
}

void reject_unanswered(Reply& reply, std::string_view command_key) {
  if (config::is_permitted(command_key))
    return reply.reject("Command " + std::string(command_key) + " is not available on Linux");
  reply.reject("Command " + std::string(command_key) + " not found");
}

void Shell::deliver(CommandCall call) {
  constexpr std::string_view kFeaturePrefix = "plugin:";
  std::string_view name = call.name;
  if (name.starts_with(kFeaturePrefix)) {
    name.remove_prefix(kFeaturePrefix.size());
    auto bar = name.find('|');
    if (bar != std::string_view::npos) {
      // "plugin:window|close" gives feature "window" and command "close"; without a '|' no feature
      // is tried and the call is rejected.
      std::string_view feature_name = name.substr(0, bar);
      for (ShellFeature& feature : features_) {
        if (feature.name == feature_name) {
          feature.handle(app_, std::string(name.substr(bar + 1)), std::move(call));
          return;
        }
      }
    }
    return reject_unanswered(call.reply, call.name);
  }
  if (handler_ && handler_(app_, call)) return;
  call.reply.reject("Command " + call.name + " not found");
}

}  // namespace quorvelin
