#pragma once
// Request id to the one-shot cancel signal of a running HTTP request.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvelin {

// Fired at most once; the request that owns it learns of it through the callback it set.
class CancelSignal {
 public:
  void fire() {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      if (fired_) return;
      fired_ = true;
      callback = std::move(on_fire_);
    }
    if (callback) callback();
  }

  bool fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
  }

  // Runs at once when the signal has already fired.
  void on_fire(std::function<void()> callback) {
    {
      std::lock_guard lock(mutex_);
      if (!fired_) {
        on_fire_ = std::move(callback);
        return;
      }
    }
    callback();
  }

 private:
  mutable std::mutex mutex_;
  bool fired_ = false;
  std::function<void()> on_fire_;
};

struct HttpCancelMap {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<CancelSignal>> entries;
};

}  // namespace quorvelin
