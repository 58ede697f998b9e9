#pragma once
// Request id to the one-shot cancel signal of a running HTTP request.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "http/content_coding.h"
#include "http/transfer_engine.h"

namespace quorvelin::http {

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

// The sending end kept in the map. Destroying it unsent fires the signal too: a request whose
// entry is replaced or dropped ends as cancelled.
class CancelSender {
 public:
  explicit CancelSender(std::shared_ptr<CancelSignal> signal) : signal_(std::move(signal)) {}
  CancelSender(CancelSender&&) noexcept = default;
  CancelSender& operator=(CancelSender&& other) noexcept {
    if (this != &other) {
      send();
      signal_ = std::move(other.signal_);
    }
    return *this;
  }
  ~CancelSender() { send(); }

  void send() {
    if (auto signal = std::exchange(signal_, nullptr)) signal->fire();
  }
  bool belongs_to(const CancelSignal* signal) const { return signal_.get() == signal; }

 private:
  std::shared_ptr<CancelSignal> signal_;
};

class HttpCancelMap {
  // Declared first so that it outlives the entries, whose destruction cancels the requests
  // still running.
  std::once_flag engine_made_;
  std::unique_ptr<TransferEngine> engine_;

 public:
  // The engine that drives the requests, made by the first request. It has a thread of its own:
  // curl's multi handle serialises the transfers anyway, and on the runtime's shared pool each
  // socket event woke another worker, which cost more than the transfer's own work.
  TransferEngine& engine() {
    std::call_once(engine_made_, [&] { engine_ = std::make_unique<TransferEngine>(); });
    return *engine_;
  }

  // A setting so that tests can make it small.
  DecodedBodyLimits decoded_body_limits;
  std::mutex mutex;
  std::unordered_map<std::string, CancelSender> entries;
};

}  // namespace quorvelin::http
