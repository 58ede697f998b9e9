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

SessionStore::Stored SessionStore::pop_oldest() {
  body_bytes_ -= sessions_.front().body_bytes();
  Stored oldest = std::move(sessions_.front());
  sessions_.pop_front();
  if (bodiless_front_ > 0) --bodiless_front_;
  return oldest;
}

void SessionStore::push(ProxySession session, SharedBody response_body) {
  // The session pushed out is let go after the lock: every exchange of every loop pushes here.
  std::optional<Stored> pushed_out;
  std::unique_lock lock(mutex_);
  if (poisoned_) return;
  try {
    sessions_.push_back({std::move(session), std::move(response_body)});
  } catch (...) {
    poisoned_ = true;
    return;
  }
  Stored& newest = sessions_.back();
  // A body that could never fit is let go at once, rather than emptying the store first.
  if (newest.body_bytes() > body_budget_) newest.drop_bodies();
  body_bytes_ += newest.body_bytes();
  if (sessions_.size() > kMaxStoredSessions) pushed_out = pop_oldest();
  while (body_bytes_ > body_budget_ && bodiless_front_ < sessions_.size()) {
    Stored& oldest = sessions_[bodiless_front_++];
    body_bytes_ -= oldest.body_bytes();
    oldest.drop_bodies();
  }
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
  body_bytes_ = 0;
  bodiless_front_ = 0;
  return {};
}

void SessionStore::poison() {
  std::unique_lock lock(mutex_);
  poisoned_ = true;
}

}  // namespace quorvelin::proxy
