#include "proxy/session_store.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/poisonable_mutex.h"

namespace quorvelin::proxy {

std::size_t SessionStore::Stored::body_bytes() const {
  return (session.requestBody ? session.requestBody->size() : 0) +
         (session.responseBody ? session.responseBody->size() : 0) +
         (response_body ? response_body->size() : 0);
}

void SessionStore::Stored::drop_bodies() {
  if (session.requestBody) session.requestBodyCut = true;
  if (session.responseBody || response_body) session.responseBodyCut = true;
  session.requestBody.reset();
  session.responseBody.reset();
  response_body.reset();
}

class SessionStore::LetGo {
 public:
  LetGo() = default;
  LetGo(const LetGo&) = delete;
  LetGo& operator=(const LetGo&) = delete;
  ~LetGo() {
    while (first_) {
      StoredPointer stored(first_);
      first_ = stored->next;
    }
  }
  void add(StoredPointer stored) {
    stored->next = first_;
    first_ = stored.release();
  }

 private:
  Stored* first_ = nullptr;
};

SessionStore::~SessionStore() {
  LetGo let_go;
  for (Stored* pushed = pushed_.exchange(nullptr); pushed;) {
    Stored* next = pushed->next;
    let_go.add(StoredPointer(pushed));
    pushed = next;
  }
}

void SessionStore::push(ProxySession session, SharedBody response_body) {
  StoredPointer stored;
  try {
    stored = std::make_unique<Stored>(Stored{std::move(session), std::move(response_body)});
  } catch (...) {
    poison();
    return;
  }
  // A body that could never fit is let go at once, rather than emptying the store first.
  if (stored->body_bytes() > body_budget_) stored->drop_bodies();
  Stored* pushed = stored.release();
  pushed->next = pushed_.load();
  while (!pushed_.compare_exchange_weak(pushed->next, pushed)) {
  }
  take_in_pushed_when_free();
}

void SessionStore::take_in_pushed_when_free() const {
  // A push that lands while the lock is held finds it taken; its holder looks again after.
  while (pushed_.load() != nullptr) {
    LetGo let_go;  // declared before the lock, so that it goes after it
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock) return;
    take_in_pushed(let_go);
  }
}

void SessionStore::take_in_pushed(LetGo& let_go) const {
  Stored* newest_first = pushed_.exchange(nullptr);
  Stored* oldest_first = nullptr;
  while (newest_first) {
    Stored* next = newest_first->next;
    newest_first->next = oldest_first;
    oldest_first = newest_first;
    newest_first = next;
  }
  while (oldest_first) {
    StoredPointer stored(oldest_first);
    oldest_first = stored->next;
    stored->next = nullptr;
    add(std::move(stored), let_go);
  }
}

void SessionStore::add(StoredPointer stored, LetGo& let_go) const {
  if (poisoned_) return let_go.add(std::move(stored));
  std::size_t bytes = stored->body_bytes();
  try {
    sessions_.push_back(std::move(stored));
  } catch (...) {
    poisoned_ = true;
    return;
  }
  body_bytes_ += bytes;
  if (sessions_.size() > kMaxStoredSessions) {
    body_bytes_ -= sessions_.front()->body_bytes();
    let_go.add(std::move(sessions_.front()));
    sessions_.pop_front();
    if (bodiless_front_ > 0) --bodiless_front_;
  }
  while (body_bytes_ > body_budget_ && bodiless_front_ < sessions_.size()) {
    Stored& oldest = *sessions_[bodiless_front_++];
    body_bytes_ -= oldest.body_bytes();
    oldest.drop_bodies();
  }
}

std::size_t SessionStore::count() const {
  std::size_t count = 0;
  {
    LetGo let_go;
    std::lock_guard lock(mutex_);
    take_in_pushed(let_go);
    count = poisoned_ ? 0 : sessions_.size();
  }
  take_in_pushed_when_free();
  return count;
}

Expected<std::optional<ProxySession>> SessionStore::find(std::string_view id) const {
  std::optional<ProxySession> found;
  SharedBody response_body;
  {
    LetGo let_go;
    std::lock_guard lock(mutex_);
    take_in_pushed(let_go);
    if (poisoned_) return fail(std::string(kPoisonedLock));
    for (const StoredPointer& stored : sessions_) {
      if (stored->session.id != id) continue;
      found = stored->session;
      response_body = stored->response_body;
      break;
    }
  }
  take_in_pushed_when_free();
  // A shared body may be hundreds of megabytes: it is copied after the lock is let go.
  if (found && response_body) found->responseBody = *response_body;
  return found;
}

Expected<void> SessionStore::clear() {
  {
    LetGo let_go;
    std::lock_guard lock(mutex_);
    take_in_pushed(let_go);
    if (poisoned_) return fail(std::string(kPoisonedLock));
    for (auto& stored : sessions_) let_go.add(std::move(stored));
    sessions_.clear();
    body_bytes_ = 0;
    bodiless_front_ = 0;
  }
  take_in_pushed_when_free();
  return {};
}

void SessionStore::poison() {
  {
    LetGo let_go;
    std::lock_guard lock(mutex_);
    take_in_pushed(let_go);
    poisoned_ = true;
  }
  take_in_pushed_when_free();
}

}  // namespace quorvelin::proxy
