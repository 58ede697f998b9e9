#pragma once
// The finished sessions of one proxy run (the latest 2000) and the run's request numbering.
// Shared by the running proxy's state and every capture hook.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "records/result_records.h"

namespace quorvelin::proxy {

inline constexpr std::size_t kMaxStoredSessions = 2000;

// A body that no one changes once it has been read: a stored session and the response sent on
// to the client hold the same bytes, however large.
using SharedBody = std::shared_ptr<const std::string>;

class SessionStore {
 public:
  // Appends at the back, dropping the oldest beyond the limit; lost silently when poisoned.
  // `response_body`, when given, is the session's `responseBody`, held without a copy.
  void push(ProxySession session, SharedBody response_body = nullptr);
  // 0 when poisoned.
  std::size_t count() const;
  // A copy of the first session from the oldest with this id.
  Expected<std::optional<ProxySession>> find(std::string_view id) const;
  Expected<void> clear();

  // For tests: behave as if a holder had failed.
  void poison();

 private:
  struct Stored {
    ProxySession session;
    SharedBody response_body;
  };

  mutable std::shared_mutex mutex_;
  std::deque<Stored> sessions_;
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
