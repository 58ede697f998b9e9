#pragma once
// Where the proxy's capture events go. Closed when the application's state goes away, so that
// connections torn down after that never reach a handle that is gone.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/emit_event.h"

namespace quorvelin::proxy {

inline constexpr std::string_view kSessionStartEvent = "proxy://session-start";
inline constexpr std::string_view kSessionEvent = "proxy://session";

class EventOutlet {
 public:
  explicit EventOutlet(EmitEvent sink) : sink_(std::move(sink)) {}

  // From any thread. Emits share the lock (the sink takes calls from any thread): every
  // exchange of every loop emits here, and a lock of their own would line them up.
  void emit(std::string_view event, const std::string& payload_json) {
    std::shared_lock lock(mutex_);
    if (sink_) sink_(event, payload_json);
  }

  // Waits for emits under way; none reach the sink after it.
  void close() {
    std::unique_lock lock(mutex_);
    sink_ = nullptr;
  }

 private:
  std::shared_mutex mutex_;
  EmitEvent sink_;
};

}  // namespace quorvelin::proxy
