#pragma once
// Connection id to the command channel of a WebSocket connection. `ws_send` and `ws_disconnect`
// only queue commands; the connection's own task carries them out.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "core/poisonable_mutex.h"

namespace quorvelin::websocket {

struct Send {
  std::string text;
};
struct Close {};
using WsCommand = std::variant<Send, Close>;

enum class Push {
  Queued,
  NotOpen,  // still being opened: sends are refused, a close cancels the opening
  Closed,   // the connection has ended or is ending
};

// Unbounded, many senders, one receiver. A channel starts while its connection is being opened,
// is opened once the handshake succeeded, and once closed takes nothing more.
class CommandChannel {
 public:
  // Never blocks. The receiver's notifier runs on the caller's thread, outside the lock.
  Push try_send(WsCommand command) {
    std::function<void()> notify;
    Push result = Push::Queued;
    {
      std::lock_guard lock(mutex_);
      switch (state_) {
        case State::Closed:
          return Push::Closed;
        case State::Opening:
          if (!std::holds_alternative<Close>(command)) return Push::NotOpen;
          close_requested_ = true;
          result = Push::NotOpen;
          break;
        case State::Open:
          queue_.push_back(std::move(command));
          break;
      }
      notify = notify_;
    }
    if (notify) notify();
    return result;
  }

  std::optional<WsCommand> try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    WsCommand command = std::move(queue_.front());
    queue_.pop_front();
    return command;
  }

  // While opening, `notify` is how a close request reaches the opening attempt.
  void set_notifier(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
  }

  // Opening ends: from now on commands are queued and `notify` wakes the connection's task.
  // False, and the channel is closed, when a close was asked for during the opening.
  bool open(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Opening || close_requested_) {
      state_ = State::Closed;
      notify_ = nullptr;
      return false;
    }
    state_ = State::Open;
    notify_ = std::move(notify);
    return true;
  }

  // Queued commands are discarded; the notifier is dropped, so nothing wakes the receiver again.
  void close() {
    std::lock_guard lock(mutex_);
    state_ = State::Closed;
    queue_.clear();
    notify_ = nullptr;
  }

  bool close_requested() const {
    std::lock_guard lock(mutex_);
    return close_requested_;
  }

 private:
  enum class State { Opening, Open, Closed };
  mutable std::mutex mutex_;
  State state_ = State::Opening;
  bool close_requested_ = false;
  std::deque<WsCommand> queue_;
  std::function<void()> notify_;
};

struct WsConnectionMap {
  using Entries = std::unordered_map<std::string, std::shared_ptr<CommandChannel>>;
  PoisonableMutex<Entries> entries;

  // Removes the entry under `id` only when it is `channel` itself: a newer connection may have
  // taken the identifier over.
  void remove_if_same(const std::string& id, const std::shared_ptr<CommandChannel>& channel) {
    auto locked = entries.lock();
    if (!locked) return;
    if (auto it = (*locked)->find(id); it != (*locked)->end() && it->second == channel)
      (*locked)->erase(it);
  }
};

}  // namespace quorvelin::websocket
