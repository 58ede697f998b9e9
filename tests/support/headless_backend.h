#pragma once
// The real back end in this process, without a page: tests invoke commands by name with JSON
// arguments, as a page would, and wait for the events the back end emits.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "shell/command_call.h"
#include "shell/shell.h"

namespace quorvelin::testing {

struct Answer {
  bool ok = false;
  std::string json;  // the result's JSON text, or the rejection's JSON value

  // The rejection's text; empty for a resolved call.
  std::string error() const;
  Json value() const { return Json::parse(json); }
};

struct Event {
  std::string name;
  std::string payload;  // JSON text
  Json value() const { return Json::parse(payload); }
};

class HeadlessBackend {
 public:
  HeadlessBackend();
  ~HeadlessBackend();

  // Sends one call and waits for its answer.
  Answer invoke(const std::string& name, CallArguments arguments = Json::object(),
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The first event named `name` (and accepted by `accept`) not yet taken, waiting for it.
  std::optional<Event> wait_event(const std::string& name,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                  std::function<bool(const Event&)> accept = nullptr);

  // Every event received so far, in order, without taking them.
  std::vector<Event> events() const;

  Shell& shell() { return shell_; }
  AppHandle& app() { return shell_.app(); }

 private:
  class Recorder;
  std::shared_ptr<Recorder> recorder_;
  Shell shell_;
};

}  // namespace quorvelin::testing
