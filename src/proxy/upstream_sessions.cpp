#include "proxy/upstream_sessions.h"

namespace quorvelin::proxy {
namespace {

// What an upstream SSL carries for the new-session callback.
struct Tag {
  UpstreamSessions* sessions;
  std::string target;
};

void free_tag(void*, void* tag, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<Tag*>(tag);
}

// Where an SSL keeps its tag, freed with it.
int tag_index() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, free_tag);
  return index;
}

// Keeps a copy when the connection is tagged. A copy, since the session handed over stays the
// connection's own, which OpenSSL marks unresumable when the connection is freed without a
// close_notify: TLS has not asked that of a session since 1.1, and the proxy closes server
// connections when their client goes.
int on_new_session(SSL* ssl, SSL_SESSION* session) {
  auto* tag = static_cast<Tag*>(SSL_get_ex_data(ssl, tag_index()));
  if (!tag) return 0;
  if (SessionHandle copy(SSL_SESSION_dup(session)); copy)
    tag->sessions->keep(tag->target, std::move(copy));
  return 0;
}

}  // namespace

void UpstreamSessions::attach_to(SSL_CTX* context) {
  // The cache is ours: OpenSSL's internal one would hand sessions out by server, not by target.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(context, on_new_session);
}

void UpstreamSessions::tag(SSL* ssl, UpstreamSessions& sessions, const std::string& target) {
  SSL_set_ex_data(ssl, tag_index(), new Tag{&sessions, target});
}

SessionHandle UpstreamSessions::take(const std::string& target) {
  std::lock_guard lock(mutex_);
  auto found = by_target_.find(target);
  if (found == by_target_.end()) return nullptr;
  SessionHandle session = std::move(found->second.back());
  found->second.pop_back();
  if (found->second.empty()) by_target_.erase(found);
  return session;
}

void UpstreamSessions::keep(const std::string& target, SessionHandle session) {
  std::lock_guard lock(mutex_);
  auto found = by_target_.find(target);
  if (found == by_target_.end()) {
    if (by_target_.size() >= kTargets) by_target_.erase(by_target_.begin());
    found = by_target_.emplace(target, std::deque<SessionHandle>()).first;
  }
  auto& kept = found->second;
  kept.push_back(std::move(session));
  if (kept.size() > kPerTarget) kept.pop_front();
}

}  // namespace quorvelin::proxy
