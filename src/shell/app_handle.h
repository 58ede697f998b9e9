#pragma once
// What commands get from the shell: the state store, event emission to the pages, the
// application data folder and the runtime. Lives as long as the process.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "shell/runtime.h"
#include "shell/state_store.h"

namespace quorvelin {

// Where a carrier puts events. Called from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(std::string_view event, const std::string& payload_json) = 0;
};

class AppHandle {
 public:
  AppHandle(Runtime& runtime, StateStore& state) : runtime_(runtime), state_(state) {}

  Runtime& runtime() { return runtime_; }

  template <class T>
  T& state() const {
    return state_.get<T>();
  }
  template <class T>
  std::shared_ptr<T> shared_state() const {
    return state_.shared<T>();
  }

  // Sends an event to every page. Safe from any thread; a failed delivery is dropped.
  void emit(std::string_view event, const std::string& payload_json);

  // The per-user data folder named by the application identifier; it need not exist yet.
  Expected<std::filesystem::path> app_data_dir() const;

  void set_event_sink(std::shared_ptr<EventSink> sink);

 private:
  Runtime& runtime_;
  StateStore& state_;
  mutable std::mutex sink_mutex_;
  std::shared_ptr<EventSink> sink_;
};

}  // namespace quorvelin
