#pragma once
// One page's end of the bridge, the same for both carriers: it reads the page's call frames,
// checks shell features against the permission table, keeps the page's event listeners and
// writes answers, events and channel messages to the page in one order, so no event overtakes
// the answer it follows.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "json/json.h"
#include "records/reply.h"
#include "shell/shell.h"

namespace quorvelin {

class PageBridge : public std::enable_shared_from_this<PageBridge> {
 public:
  // Takes frames for the page in the order given; called under the bridge's lock.
  using Send = std::function<void(std::string frame)>;
  // The carrier's window: "minimize", "toggle_maximize", "close", "start_dragging" and the like.
  using WindowHandler = std::function<void(const std::string& command, const Json& args, Reply)>;
  // Ends the page's connection with a WebSocket close code and reason. Any thread.
  using Close = std::function<void(std::uint16_t code, std::string reason)>;

  // The code a connection ends with after a frame that cannot be read.
  static constexpr std::uint16_t kUnreadableFrame = 1007;

  PageBridge(Shell& shell, Send send, WindowHandler window, Close close);

  // One frame from the page. Any thread.
  void receive(std::string_view frame_text);

  // An event for this page's listeners of `name`.
  void deliver_event(std::string_view name, std::string_view payload_json);
  void deliver_frame(std::string frame);

  // The page is gone: later answers and events are dropped.
  void detach();

 private:
  void handle_event_feature(const std::string& command, const Json& args, Reply reply);
  Reply reply_for(const std::optional<Json>& id);
  void send(std::string frame);

  Shell& shell_;
  WindowHandler window_;
  Close close_;
  std::mutex mutex_;
  Send send_;  // empty once detached
  std::uint64_t next_listener_ = 1;
  std::map<std::uint64_t, std::string> listeners_;  // listener id → event name
};

// Routes the back end's events and channel frames to whichever page is live.
class LivePage : public EventSink {
 public:
  void set(std::shared_ptr<PageBridge> page);
  // Clears only when `page` is still the live one.
  void clear(const PageBridge* page);
  std::shared_ptr<PageBridge> get();

  void deliver(std::string_view event, const std::string& payload_json) override;
  void deliver_frame(std::string frame) override;

 private:
  std::mutex mutex_;
  std::shared_ptr<PageBridge> page_;
};

}  // namespace quorvelin
