/*
 * Turns a page's call frames into answers or deliveries to the shell, and the back end's events
 * into frames queued for the page. receive() parses a call and serves it here, hands it to the
 * carrier's window handler or passes it to the shell; answers come back through a Reply that
 * pushes into `frames_`. Push results go to after_push(), which wakes the carrier's writer, and
 * that writer drains the queue through take_frames(). LivePage forwards events to the current page
 * and mirrors its listener bits. Where both mutexes are needed, `listeners_mutex_` is taken before
 * `heard_mutex_`.
 */
#include "shell/page_bridge.h"

#include <algorithm>

#include "config/permissions.h"
#include "json/writer.h"
#include "shell/frames.h"

namespace quorvelin {
namespace {

constexpr std::string_view kFeaturePrefix = "plugin:";
constexpr auto kObservationGathering = std::chrono::milliseconds(1);

// Event names as pages may use them: letters, digits and - / : _.
bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '/' || c == ':' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

Expected<std::string> event_name_arg(const Json& args) {
  auto name = args.find("event");
  if (name == args.end() || !name->is_string()) return fail("missing event name");
  std::string text = name->get<std::string>();
  if (!is_valid_event_name(text))
    return fail("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  return text;
}

}  // namespace

PageBridge::PageBridge(Shell& shell, Connection connection, OutgoingFrames::Limits limits)
    : shell_(shell), connection_(std::move(connection)), frames_(limits), stall_(limits.stall) {}

void PageBridge::after_push(OutgoingFrames::Pushed pushed) {
  if (pushed == OutgoingFrames::Pushed::wake_writer) {
    watch_for_stall();
    if (connection_.wake) connection_.wake(weak_from_this());
  }
  if (pushed == OutgoingFrames::Pushed::fell_behind && connection_.fell_behind)
    connection_.fell_behind();
}

void PageBridge::watch_for_stall() {
  if (watching_.exchange(true)) return;
  check_stall(weak_from_this(), std::make_shared<boost::asio::steady_timer>(shell_.runtime().io()));
}

// A stalled page is seen within a third of the stall period after it has stalled.
void PageBridge::check_stall(std::weak_ptr<PageBridge> weak,
                             std::shared_ptr<boost::asio::steady_timer> timer) {
  auto page = weak.lock();
  if (!page || page->frames_.closed()) return;
  if (page->frames_.give_up_if_stalled()) {
    if (page->connection_.fell_behind) page->connection_.fell_behind();
    return;
  }
  // With a 30 s stall this waits 10 s between checks; the 1 ms floor keeps a stall under 3 ms from
  // dividing down to a zero wait that spins.
  timer->expires_after(std::max(page->stall_ / 3, std::chrono::milliseconds(1)));
  // The handler holds the timer, which so lives as long as its wait; the page is held weakly and
  // may go in between.
  timer->async_wait([weak = std::move(weak), timer](boost::system::error_code error) mutable {
    if (!error) check_stall(std::move(weak), std::move(timer));
  });
}

Reply PageBridge::reply_for(const std::optional<Json>& id) {
  if (!id) return Reply([](bool, std::string) {});
  std::weak_ptr<PageBridge> weak = weak_from_this();
  return Reply([weak, id = *id](bool ok, std::string value) {
    if (auto page = weak.lock())
      page->after_push(page->frames_.push(frames::answer(id, ok, std::move(value)),
                                          OutgoingFrames::Kind::answer));
  });
}

void PageBridge::receive(std::string_view frame_text) {
  auto call = frames::parse_call(frame_text);
  if (!call) {
    if (auto id = frames::readable_id(frame_text)) return reply_for(*id).reject(call.error());
    // A readable frame without an id asked for no answer. An unreadable one may have, and its
    // caller would wait for ever: the connection goes, and with it every call the page waits on.
    if (!json::parse(frame_text) && connection_.close)
      connection_.close(kUnreadableFrame, call.error());
    return;
  }
  Reply reply = reply_for(call->id);
  std::string_view name = call->command;
  if (name.starts_with(kFeaturePrefix)) {
    if (!config::is_permitted(name)) {
      reply.reject(call->command +
                   " not allowed. Command not found in the permissions of window main");
      return;
    }
    // For `plugin:event|listen` the prefix is 7 long and the bar is at 12, so the feature is the 5
    // characters `event` and the command is `listen`.
    auto bar = name.find('|');
    std::string_view feature = name.substr(kFeaturePrefix.size(), bar - kFeaturePrefix.size());
    std::string command(name.substr(bar + 1));
    if (feature == "event") return handle_event_feature(command, call->args, std::move(reply));
    if (feature == "window") {
      if (connection_.window) return connection_.window(command, call->args, std::move(reply));
      return reject_unanswered(reply, call->command);
    }
  }
  // Permitted features other than `event` and `window` come here too, under their full name.
  // `name` views `call->command`, so it must not be used after this move.
  shell_.deliver(CommandCall{std::move(call->command), std::move(call->args), std::move(reply)});
}

void PageBridge::handle_event_feature(const std::string& command, const Json& args, Reply reply) {
  if (command == "listen") {
    auto name = event_name_arg(args);
    if (!name) return reply.reject(name.error());
    std::uint64_t id;
    {
      std::lock_guard lock(listeners_mutex_);
      id = next_listener_++;
      // Readers may be going through the current list, so a changed copy replaces it; the mutex
      // keeps two changes from starting at the same list and losing one.
      auto changed = std::make_shared<Listeners>(*listeners_.load());
      changed->emplace_back(id, *name);
      replace_listeners(std::move(changed));
    }
    // The listener is in place before the page gets its id, so an event sent after this answer
    // finds it.
    return reply.resolve(std::to_string(id));
  }
  if (command == "unlisten") {
    auto id = args.find("eventId");
    if (id == args.end() || !id->is_number_unsigned())
      return reply.reject("invalid args `eventId` for command `unlisten`: expected a listener id");
    {
      std::lock_guard lock(listeners_mutex_);
      auto changed = std::make_shared<Listeners>(*listeners_.load());
      std::erase_if(*changed, [listener = id->get<std::uint64_t>()](const auto& entry) {
        return entry.first == listener;
      });
      replace_listeners(std::move(changed));
    }
    return reply.resolve_null();
  }
  if (command == "emit" || command == "emit_to") {
    auto name = event_name_arg(args);
    if (!name) return reply.reject(name.error());
    auto payload = args.find("payload");
    std::string payload_json =
        payload == args.end() ? "null" : json::to_text(*payload, json::Style::Compact);
    // The page's own answer comes before the listeners hear the event.
    reply.resolve_null();
    shell_.app().emit(*name, payload_json);
    return;
  }
  reject_unanswered(reply, "plugin:event|" + command);
}

std::uint64_t PageBridge::bit(std::string_view name) {
  // Names can share a bit: hashes 5 and 69 both give bit 5. A set bit only means a listener is
  // possible, and event_frames() then compares the names.
  return std::uint64_t{1} << (std::hash<std::string_view>{}(name) % 64);
}

void PageBridge::replace_listeners(std::shared_ptr<const Listeners> changed) {
  // Worked out anew from the whole list, because a removed name's bit may still belong to another
  // name or to a second listener of the same one.
  std::uint64_t heard = 0;
  for (const auto& entry : *changed) heard |= bit(entry.second);
  listeners_.store(std::move(changed));
  heard_.store(heard, std::memory_order_relaxed);
  if (auto live = live_.lock()) live->heard_changed(*this);
}

std::vector<PageFrame> PageBridge::event_frames(std::string_view name,
                                                std::string&& payload_json) const {
  return listeners_.read([&](const Listeners* listeners) {
    // Counted first so that the last match can be told: with three listeners the payload is copied
    // twice and moved once, after no one else needs it.
    const auto heard = std::ranges::count(*listeners, name, &Listeners::value_type::second);
    std::vector<PageFrame> built;
    built.reserve(heard);
    for (const auto& [id, listened] : *listeners) {
      if (listened != name) continue;
      const bool last = std::ssize(built) + 1 == heard;
      built.push_back(frames::event(name, id, last ? std::move(payload_json) : payload_json));
    }
    return built;
  });
}

void PageBridge::deliver_event(std::string_view name, std::string_view payload_json) {
  if (listens(name)) deliver_event(name, std::string(payload_json));
}

void PageBridge::deliver_event(std::string_view name, std::string&& payload_json) {
  auto built = event_frames(name, std::move(payload_json));
  if (built.empty()) return;
  auto pushed = frames_.push_event(std::move(built));
  if (pushed != OutgoingFrames::Pushed::wake_writer) return after_push(pushed);
  // Observations come in bursts from busy servers: the writer starts a moment later and takes
  // the burst at once, so that a server's threads wake it once per burst, not once per request.
  watch_for_stall();
  // The queue already counts a writer as on its way, so an answer pushed within this millisecond
  // is only queued and goes out with this wake-up. The handler ignores the error code for the same
  // reason: no later push would wake the writer instead.
  auto timer =
      std::make_shared<boost::asio::steady_timer>(shell_.runtime().io(), kObservationGathering);
  timer->async_wait([weak = weak_from_this(), timer](boost::system::error_code) {
    if (auto page = weak.lock(); page && page->connection_.wake) page->connection_.wake(weak);
  });
}

bool PageBridge::deliver_paced_event(std::string_view name, std::string_view payload_json,
                                     const ResumeProducer& resume) {
  if (!listens(name)) return true;
  auto built = event_frames(name, std::string(payload_json));
  if (built.empty()) return true;
  auto pushed = frames_.push_paced(std::move(built), resume);
  after_push(pushed.pushed);
  // A closed queue keeps no `resume` and gives no hold, so the producer is told to go on.
  return !pushed.hold;
}

void PageBridge::deliver_frame(std::string frame) {
  after_push(frames_.push(std::move(frame), OutgoingFrames::Kind::message));
}

std::vector<PageFrame> PageBridge::take_frames(OutgoingFrames::Take take) {
  for (;;) {
    OutgoingFrames::Batch batch = frames_.take(take);
    if (!batch.dropped_events) return std::move(batch.frames);
    // The writer still counts as running, so the notice, {"count":3} after three drops, is queued
    // without a wake-up and a later turn takes it. With no listener for it nothing is queued, and
    // the loop goes on to what else waits.
    deliver_event(kEventsDropped, "{\"count\":" + std::to_string(batch.dropped_events) + "}");
  }
}

void PageBridge::detach() {
  // Closing comes first, so answers still on their way are refused and held producers go on; the
  // empty list then sets the bits to zero and no more event frames are built.
  frames_.close();
  std::lock_guard lock(listeners_mutex_);
  replace_listeners(std::make_shared<const Listeners>());
}

void LivePage::set(std::shared_ptr<PageBridge> page) {
  // The page tells of its changes from now on; those that come before it is the live one are
  // in the bits taken below.
  if (page) {
    std::lock_guard page_lock(page->listeners_mutex_);
    page->live_ = weak_from_this();
  }
  std::shared_ptr<PageBridge> previous;
  {
    // Page and bits change together under this lock, so heard_changed() cannot leave one page's
    // bits beside another page. It is released before the old page is detached: detach() comes
    // back to this mutex through heard_changed() and would deadlock.
    std::lock_guard lock(heard_mutex_);
    heard_.store(page ? page->heard() : 0, std::memory_order_relaxed);
    previous = page_.exchange(std::move(page));
  }
  // A thread may still hold it a while: detached, it takes nothing more.
  if (previous) previous->detach();
}

void LivePage::clear(const PageBridge* page) {
  std::lock_guard lock(heard_mutex_);
  // A call that comes after another page was set must not remove the newer page or its bits.
  if (page_.load().get() != page) return;
  page_.store(nullptr);
  heard_.store(0, std::memory_order_relaxed);
}

void LivePage::heard_changed(const PageBridge& page) {
  std::lock_guard lock(heard_mutex_);
  if (page_.load().get() == &page) heard_.store(page.heard(), std::memory_order_relaxed);
}

void LivePage::deliver(std::string_view event, const std::string& payload_json) {
  page_.read([&](PageBridge* page) {
    if (page) page->deliver_event(event, std::string_view(payload_json));
  });
}

void LivePage::deliver_owned(std::string_view event, std::string payload_json) {
  page_.read([&](PageBridge* page) {
    if (page) page->deliver_event(event, std::move(payload_json));
  });
}

bool LivePage::deliver_paced(std::string_view event, const std::string& payload_json,
                             const ResumeProducer& resume) {
  return page_.read([&](PageBridge* page) {
    // With no live page the producer goes on, since no queue would keep its `resume`.
    return !page || page->deliver_paced_event(event, payload_json, resume);
  });
}

void LivePage::deliver_frame(std::string frame) {
  page_.read([&](PageBridge* page) {
    if (page) page->deliver_frame(std::move(frame));
  });
}

bool LivePage::listens(std::string_view event) const {
  return heard_.load(std::memory_order_relaxed) & PageBridge::bit(event);
}

}  // namespace quorvelin
