#pragma once
// Connection id to the command channel of an open WebSocket connection. `ws_send` and
// `ws_disconnect` only queue commands; the connection's own task carries them out.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "core/poisonable_mutex.h"

namespace quorvelin {

struct WsSend {
  std::string text;
};
struct WsClose {};
using WsCommand = std::variant<WsSend, WsClose>;

// Unbounded, many senders, one receiver. Once closed it takes nothing more.
class WsCommandChannel {
 public:
  // False, and the command is dropped, when the channel is closed.
  bool try_send(WsCommand command) {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(command));
      notify = notify_;
    }
    if (notify) notify();
    return true;
  }

  std::optional<WsCommand> try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    WsCommand command = std::move(queue_.front());
    queue_.pop_front();
    return command;
  }

  // Closing wakes the receiver too, so that it can end.
  void close() {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      notify = notify_;
    }
    if (notify) notify();
  }

  bool is_closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  // The receiver's wake-up; called on the sender's thread after each queued command or close.
  void set_notifier(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
  }

 private:
  mutable std::mutex mutex_;
  std::deque<WsCommand> queue_;
  bool closed_ = false;
  std::function<void()> notify_;
};

struct WsConnectionMap {
  using Entries = std::unordered_map<std::string, std::shared_ptr<WsCommandChannel>>;
  PoisonableMutex<Entries> entries;
};

}  // namespace quorvelin
