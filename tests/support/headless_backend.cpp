/*
 * Runs the shell inside the test process and turns its asynchronous replies and events into
 * blocking calls. invoke gives each command a promise that its reply fulfils. The recorder, set as
 * the app's event sink, keeps two lists under one mutex: the full history, which events copies,
 * and a queue of events not yet taken, from which wait_event removes its match.
 */
#include "support/headless_backend.h"

#include <future>
#include <stdexcept>

#include "main/startup.h"

namespace quorvelin::testing {

std::string Answer::error() const {
  if (ok) return {};
  // A rejection that is a JSON string loses its quotes and escapes; a rejection of another JSON
  // type comes back as its JSON text.
  Json parsed = Json::parse(json);
  return parsed.is_string() ? parsed.get<std::string>() : json;
}

class HeadlessBackend::Recorder : public EventSink {
 public:
  void deliver(std::string_view event, const std::string& payload_json) override {
    {
      std::lock_guard lock(mutex_);
      all_.push_back({std::string(event), payload_json});
      pending_.push_back(all_.back());
    }
    arrived_.notify_all();
  }

  std::optional<Event> take(const std::string& name, std::chrono::milliseconds timeout,
                            const std::function<bool(const Event&)>& accept) {
    std::unique_lock lock(mutex_);
    std::optional<Event> found;
    // The predicate runs with mutex_ held and once before sleeping, so an event that came earlier
    // is found at once. Events it passes over stay queued for later calls.
    arrived_.wait_for(lock, timeout, [&] {
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->name == name && (!accept || accept(*it))) {
          found = std::move(*it);
          pending_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::vector<Event> all() const {
    std::lock_guard lock(mutex_);
    return all_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> all_;
  std::deque<Event> pending_;
};

HeadlessBackend::HeadlessBackend() : recorder_(std::make_shared<Recorder>()) {
  assemble_shell(shell_);
  shell_.app().set_event_sink(recorder_);
}

HeadlessBackend::~HeadlessBackend() = default;

Answer HeadlessBackend::invoke(const std::string& name, CallArguments arguments,
                               std::chrono::milliseconds timeout) {
  // The reply shares ownership, so an answer arriving after the timeout still finds a live
  // promise.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  shell_.deliver(
      CommandCall{name, std::move(arguments), Reply([promise](bool ok, std::string json) {
                    promise->set_value(Answer{ok, std::move(json)});
                  })});
  if (future.wait_for(timeout) != std::future_status::ready)
    throw std::runtime_error("no answer to " + name);
  return future.get();
}

std::optional<Event> HeadlessBackend::wait_event(const std::string& name,
                                                 std::chrono::milliseconds timeout,
                                                 std::function<bool(const Event&)> accept) {
  return recorder_->take(name, timeout, accept);
}

std::vector<Event> HeadlessBackend::events() const {
  return recorder_->all();
}

}  // namespace quorvelin::testing
