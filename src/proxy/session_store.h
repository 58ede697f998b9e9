#pragma once
// The finished sessions of one proxy run (the latest 2000) and the run's request numbering.
// Shared by the running proxy's state and every capture hook.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <string_view>

#include "core/expected.h"
#include "records/result_records.h"

namespace quorvelin::proxy {

inline constexpr std::size_t kMaxStoredSessions = 2000;

class SessionStore {
 public:
  // Appends at the back, dropping the oldest beyond the limit; lost silently when poisoned.
  void push(ProxySession session);
  // 0 when poisoned.
  std::size_t count() const;
  // A copy of the first session from the oldest with this id.
  Expected<std::optional<ProxySession>> find(std::string_view id) const;
  Expected<void> clear();

  // For tests: behave as if a holder had failed.
  void poison();

 private:
  mutable std::shared_mutex mutex_;
  std::deque<ProxySession> sessions_;
  bool poisoned_ = false;
};

// Numbers requests from 1 within a run (and again after a clear).
class SequenceCounter {
 public:
  std::uint64_t next() { return next_.fetch_add(1, std::memory_order_relaxed); }
  void reset() { next_.store(1, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> next_{1};
};

}  // namespace quorvelin::proxy
