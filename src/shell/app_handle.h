#pragma once
// What commands get from the shell: the state store, event emission to the pages, the
// application data folder and the runtime. Lives as long as the process.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_context.h"
#include "core/emit_event.h"
#include "core/expected.h"
#include "runtime/runtime.h"
#include "shell/read_mostly.h"
#include "shell/state_store.h"

namespace quorvelin {

// Where a carrier puts events. Called from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(std::string_view event, const std::string& payload_json) = 0;
  // The same, for a payload the caller gives up: a sink that keeps it need not copy it.
  virtual void deliver_owned(std::string_view event, std::string payload_json) {
    deliver(event, payload_json);
  }
  // An event of the user's own connections: never dropped. False: the pages are behind, and
  // `resume` runs once when they have caught up (see core/emit_event.h).
  virtual bool deliver_paced(std::string_view event, const std::string& payload_json,
                             const ResumeProducer& /*resume*/) {
    deliver(event, payload_json);
    return true;
  }
  // A ready-made frame for the live page (an ordered channel's message); dropped when no page
  // can take it.
  virtual void deliver_frame(std::string /*frame*/) {}
  // Whether an event named `event` would reach anyone now: when not, it need not be built.
  virtual bool listens(std::string_view /*event*/) const { return true; }
  // No longer the handle's sink. A thread may still hold it for a while (read_mostly.h), so it
  // lets go now of what must not outlive its carrier.
  virtual void replaced() {}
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
  void emit(std::string_view event, std::string&& payload_json);
  // An event of the user's own connections, paced instead of dropped (core/emit_event.h).
  bool emit_paced(std::string_view event, const std::string& payload_json,
                  const ResumeProducer& resume);
  // `emit` and `emit_paced` for services, which know no handle.
  EmitEvent event_emitter() {
    return [this](std::string_view event, const std::string& payload) { emit(event, payload); };
  }
  EmitPacedEvent paced_event_emitter() {
    return [this](std::string_view event, const std::string& payload,
                  const ResumeProducer& resume) { return emit_paced(event, payload, resume); };
  }
  // Whether an event named `event` would reach a listener now, so that one nobody hears need
  // not be built. Safe from any thread; takes no lock and writes no shared memory.
  bool listens(std::string_view event) const;

  // The per-user data folder named by the application identifier; it need not exist yet.
  Expected<std::filesystem::path> app_data_dir() const;

  void set_event_sink(std::shared_ptr<EventSink> sink);

  // Sends one message of the ordered channel `channel` to the live page, or its end marker
  // (`message_json` absent) after `index` messages.
  void send_channel(std::int64_t channel, std::uint64_t index,
                    std::optional<std::string> message_json);

  // Set by the carrier before it delivers the first call; null until then.
  void set_launch(AppContext context, std::vector<std::string> arguments);
  const AppContext* context() const { return context_ ? &*context_ : nullptr; }
  // The program's command-line arguments after its name (restart runs it with them again).
  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  Runtime& runtime_;
  StateStore& state_;
  // Read for every event by every thread that emits one.
  ReadMostly<EventSink> sink_;
  std::optional<AppContext> context_;
  std::vector<std::string> arguments_;
};

}  // namespace quorvelin
