#pragma once
// A server's stop signal: set once, it wakes every listener and connection that subscribed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quorvelin::mock {

class StopSignal : public std::enable_shared_from_this<StopSignal> {
 public:
  using Callback = std::function<void()>;

  // Unsubscribes when it goes.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

   private:
    friend class StopSignal;
    Subscription(std::weak_ptr<StopSignal> signal, std::uint64_t id)
        : signal_(std::move(signal)), id_(id) {}
    void release();
    std::weak_ptr<StopSignal> signal_;
    std::uint64_t id_ = 0;
  };

  // `callback` runs once, on the thread that stops the signal, or at once when it already has.
  // It must not block.
  Subscription subscribe(Callback callback);
  void stop();
  bool stopped() const;

 private:
  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Callback> callbacks_;
};

}  // namespace quorvelin::mock
