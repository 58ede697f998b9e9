#pragma once
// Where the proxy's capture events go. Closed when the application's state goes away, so that
// connections torn down after that never reach a handle that is gone.

#include <mutex>
#include <string>
#include <string_view>

#include "core/emit_event.h"

namespace quorvelin::proxy {

inline constexpr std::string_view kSessionStartEvent = "proxy://session-start";
inline constexpr std::string_view kSessionEvent = "proxy://session";

class EventOutlet {
 public:
  explicit EventOutlet(EmitEvent sink) : sink_(std::move(sink)) {}

  void emit(std::string_view event, const std::string& payload_json) {
    std::lock_guard lock(mutex_);
    if (sink_) sink_(event, payload_json);
  }

  void close() {
    std::lock_guard lock(mutex_);
    sink_ = nullptr;
  }

 private:
  std::mutex mutex_;
  EmitEvent sink_;
};

}  // namespace quorvelin::proxy
