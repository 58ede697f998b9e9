#pragma once
// One page's end of the bridge, the same for both carriers: it reads the page's call frames,
// checks shell features against the permission table, keeps the page's event listeners and
// queues answers, events and channel messages for the page, so no event overtakes the answer it
// follows. Events are built outside any lock the callers share; the carrier's writer takes what
// waits in batches (see outgoing_frames.h for the flow rule: who is paced, what may be lost).

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "records/reply.h"
#include "shell/outgoing_frames.h"
#include "shell/read_mostly.h"
#include "shell/shell.h"

namespace quorvelin {

class LivePage;

class PageBridge : public std::enable_shared_from_this<PageBridge> {
 public:
  // The carrier's window: "minimize", "toggle_maximize", "close", "start_dragging" and the like.
  using WindowHandler = std::function<void(const std::string& command, const Json& args, Reply)>;
  // Ends the page's connection with a WebSocket close code and reason. Any thread.
  using Close = std::function<void(std::uint16_t code, std::string reason)>;

  // What the carrier does for its page. Called from any thread, never under the bridge's locks.
  struct Connection {
    // Frames wait for `bridge`, and no writer takes them: start one, which calls take_frames()
    // until it gives none. Not called again before that.
    std::function<void(std::weak_ptr<PageBridge> bridge)> wake;
    // The page fell too far behind in reading answers to catch up; what waited for it is gone.
    std::function<void()> fell_behind;
    WindowHandler window;
    Close close;
  };

  // The event a page's listeners of it hear once its queue has drained after events were
  // dropped, with {"count":N}, the events dropped since the last such notice.
  static constexpr std::string_view kEventsDropped = "events-dropped";

  // The code a connection ends with after a frame that cannot be read.
  static constexpr std::uint16_t kUnreadableFrame = 1007;

  PageBridge(Shell& shell, Connection connection, OutgoingFrames::Limits limits = {});

  // One frame from the page. Any thread.
  void receive(std::string_view frame_text);

  // An observed event for this page's listeners of `name`.
  void deliver_event(std::string_view name, std::string_view payload_json);
  void deliver_event(std::string_view name, std::string&& payload_json);
  // An event of the user's own connections; false: hold until `resume` (outgoing_frames.h).
  bool deliver_paced_event(std::string_view name, std::string_view payload_json,
                           const ResumeProducer& resume);
  // A channel message, or any other frame that is never dropped.
  void deliver_frame(std::string frame);
  // Whether the page may have a listener of `name` now: never false when it has one, seldom
  // true when it has none (names are summed up as bits). One load, no lock.
  bool listens(std::string_view name) const {
    return heard_.load(std::memory_order_relaxed) & bit(name);
  }
  // The bits of the names listened to, as listens() reads them.
  std::uint64_t heard() const { return heard_.load(std::memory_order_relaxed); }
  static std::uint64_t bit(std::string_view name);

  // The carrier's writer: the next frames for the page, in order; none ends the writer.
  std::vector<PageFrame> take_frames(OutgoingFrames::Take take = OutgoingFrames::Take::all);
  // The writer got a frame, or a piece of a long one, out.
  void note_progress() { frames_.note_progress(); }
  // The carrier's reader: whether it may read the page's next call now (outgoing_frames.h).
  bool may_read(const ResumeProducer& resume) { return frames_.may_read(resume); }
  // A writer that sees what its page has read passes it on by these (outgoing_frames.h).
  void count_paced_until_read() { frames_.count_paced_until_read(); }
  std::uint64_t paced_taken() const { return frames_.paced_taken(); }
  void paced_read_through(std::uint64_t mark) { frames_.paced_read_through(mark); }

  // The page is gone: later answers and events are dropped.
  void detach();

 private:
  // Listener id → event name; replaced whole on every change, read for every event.
  using Listeners = std::vector<std::pair<std::uint64_t, std::string>>;

  friend class LivePage;

  void handle_event_feature(const std::string& command, const Json& args, Reply reply);
  // Under listeners_mutex_: installs `changed` and tells the live page what it now hears.
  void replace_listeners(std::shared_ptr<const Listeners> changed);
  Reply reply_for(const std::optional<Json>& id);
  // The event's frames for the listeners of `name`; the last one keeps `payload_json` itself.
  std::vector<PageFrame> event_frames(std::string_view name, std::string&& payload_json) const;
  void after_push(OutgoingFrames::Pushed pushed);
  // From the first wake-up on, checks now and then whether the page has stalled, so that what
  // waits for a page that went quiet is freed even when nothing more comes for it.
  void watch_for_stall();
  static void check_stall(std::weak_ptr<PageBridge> weak,
                          std::shared_ptr<boost::asio::steady_timer> timer);

  Shell& shell_;
  Connection connection_;
  OutgoingFrames frames_;
  const std::chrono::milliseconds stall_;
  std::atomic<bool> watching_ = false;
  std::mutex listeners_mutex_;  // for changes; readers read listeners_
  std::uint64_t next_listener_ = 1;
  ReadMostly<const Listeners> listeners_{std::make_shared<const Listeners>()};
  std::atomic<std::uint64_t> heard_ = 0;
  std::weak_ptr<LivePage> live_;  // told of every change once this page was made live there
};

// Routes the back end's events and channel frames to whichever page is live. Whether the live
// page listens to an event is answered from a copy of its bits, so the services that ask it for
// every request they serve read one word, which changes only when the page's listeners do; and
// the live page itself is read without writing anything shared (read_mostly.h).
// Made with make_shared, so that its pages can tell it of their changes.
class LivePage : public EventSink, public std::enable_shared_from_this<LivePage> {
 public:
  void set(std::shared_ptr<PageBridge> page);
  // Clears only when `page` is still the live one.
  void clear(const PageBridge* page);
  std::shared_ptr<PageBridge> get() const { return page_.load(); }
  // Its carrier is done with it: the live page is let go of.
  void replaced() override { set(nullptr); }

  void deliver(std::string_view event, const std::string& payload_json) override;
  void deliver_owned(std::string_view event, std::string payload_json) override;
  bool deliver_paced(std::string_view event, const std::string& payload_json,
                     const ResumeProducer& resume) override;
  void deliver_frame(std::string frame) override;
  bool listens(std::string_view event) const override;

 private:
  friend class PageBridge;

  // Takes the bits of `page` when it is the live one.
  void heard_changed(const PageBridge& page);

  std::mutex heard_mutex_;  // for changes of the live page, ordered with those of its listeners
  ReadMostly<PageBridge> page_;
  std::atomic<std::uint64_t> heard_ = 0;
};

}  // namespace quorvelin
