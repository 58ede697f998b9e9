#include "proxy/session_store.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/poisonable_mutex.h"

namespace quorvelin::proxy {

void SessionStore::push(ProxySession session) {
  std::unique_lock lock(mutex_);
  if (poisoned_) return;
  try {
    sessions_.push_back(std::move(session));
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
  std::shared_lock lock(mutex_);
  if (poisoned_) return fail(std::string(kPoisonedLock));
  for (const ProxySession& session : sessions_)
    if (session.id == id) return std::optional<ProxySession>(session);
  return std::optional<ProxySession>();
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
