#include "proxy/session_store.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/poisonable_mutex.h"

namespace quorvelin::proxy {

void SessionStore::push(ProxySession session, SharedBody response_body) {
  std::unique_lock lock(mutex_);
  if (poisoned_) return;
  try {
    sessions_.push_back({std::move(session), std::move(response_body)});
  } catch (...) {
    poisoned_ = true;
    return;
  }
  if (sessions_.size() > kMaxStoredSessions) sessions_.pop_front();
}

std::size_t SessionStore::count() const {
  std::shared_lock lock(mutex_);
  return poisoned_ ? 0 : sessions_.size();
}

Expected<std::optional<ProxySession>> SessionStore::find(std::string_view id) const {
  std::optional<ProxySession> found;
  SharedBody response_body;
  {
    std::shared_lock lock(mutex_);
    if (poisoned_) return fail(std::string(kPoisonedLock));
    for (const Stored& stored : sessions_) {
      if (stored.session.id != id) continue;
      found = stored.session;
      response_body = stored.response_body;
      break;
    }
  }
  // A shared body may be hundreds of megabytes: it is copied after the lock is let go.
  if (found && response_body) found->responseBody = *response_body;
  return found;
}

Expected<void> SessionStore::clear() {
  std::unique_lock lock(mutex_);
  if (poisoned_) return fail(std::string(kPoisonedLock));
  sessions_.clear();
  return {};
}

void SessionStore::poison() {
  std::unique_lock lock(mutex_);
  poisoned_ = true;
}

}  // namespace quorvelin::proxy
