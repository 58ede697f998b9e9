#pragma once
// The finished sessions of one proxy run (the latest 2000, their bodies within a byte budget) and
// the run's request numbering. Shared by the running proxy's state and every capture hook.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "records/result_records.h"

namespace quorvelin::proxy {

inline constexpr std::size_t kMaxStoredSessions = 2000;
// What the stored bodies may hold together; past it the oldest sessions lose their bodies.
inline constexpr std::size_t kStoredBodyBudget = std::size_t{512} << 20;

// A body that no one changes once it has been read: a stored session and the response sent on
// to the client hold the same bytes, however large.
using SharedBody = std::shared_ptr<const std::string>;

class SessionStore {
 public:
  explicit SessionStore(std::size_t body_budget = kStoredBodyBudget) : body_budget_(body_budget) {}
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;
  ~SessionStore();

  // Appends at the back, dropping the oldest beyond the limit and the oldest bodies beyond the
  // budget (their sessions stay, marked cut); lost silently when poisoned. `response_body`, when
  // given, is the session's `responseBody`, held without a copy. Never waits: every exchange of
  // every loop pushes here, and one loop waiting for another's turn at the lock (or for a loop
  // that lost its processor while holding it) held them all up. A push that finds the lock taken
  // leaves its session to the holder, and every reader takes in what was pushed before it reads.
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
    Stored* next = nullptr;  // in the pushed list, or in the list let go after the lock
    std::size_t body_bytes() const;
    void drop_bodies();
  };
  using StoredPointer = std::unique_ptr<Stored>;
  // Sessions pushed out under the lock, let go after it.
  class LetGo;

  // Under the lock: what was pushed meanwhile joins the sessions, in the order it was pushed.
  void take_in_pushed(LetGo& let_go) const;
  void add(StoredPointer stored, LetGo& let_go) const;
  // Takes in what was pushed, unless another holds the lock (and then it does, once it lets go).
  void take_in_pushed_when_free() const;

  const std::size_t body_budget_;
  // Mutable: a reader takes in the sessions pushed before it, which are the store's already.
  mutable std::atomic<Stored*> pushed_{nullptr};  // newest first
  mutable std::mutex mutex_;
  mutable std::deque<StoredPointer> sessions_;
  mutable std::size_t body_bytes_ = 0;      // held by the bodies of sessions_
  mutable std::size_t bodiless_front_ = 0;  // the oldest this many sessions hold no body
  mutable bool poisoned_ = false;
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
