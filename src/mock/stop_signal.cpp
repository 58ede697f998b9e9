/*
 * Keeps callbacks by id and runs them when the signal is stopped. A subscription holds its signal
 * weakly, so either may go first. Callbacks run outside the mutex, so they may use the signal
 * themselves.
 */
#include "mock/stop_signal.h"

#include <utility>
#include <vector>

namespace quorvelin::mock {

StopSignal::Subscription::Subscription(Subscription&& other) noexcept
    : signal_(std::move(other.signal_)), id_(std::exchange(other.id_, 0)) {}

StopSignal::Subscription& StopSignal::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    release();
    signal_ = std::move(other.signal_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

StopSignal::Subscription::~Subscription() {
  release();
}

void StopSignal::Subscription::release() {
  // Ids start at 1; 0 marks an empty, moved-from or released subscription.
  if (id_ == 0) return;
  if (auto signal = signal_.lock()) {
    std::lock_guard lock(signal->mutex_);
    signal->callbacks_.erase(id_);
  }
  id_ = 0;
}

StopSignal::Subscription StopSignal::subscribe(Callback callback) {
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      std::uint64_t id = next_id_++;
      callbacks_.emplace(id, std::move(callback));
      return Subscription(weak_from_this(), id);
    }
  }
  callback();
  return Subscription();
}

void StopSignal::stop() {
  std::map<std::uint64_t, Callback> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    // Taken out under the lock, so a release from now on finds nothing to erase and its callback
    // still runs.
    callbacks.swap(callbacks_);
  }
  for (auto& [id, callback] : callbacks) callback();
}

bool StopSignal::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace quorvelin::mock
