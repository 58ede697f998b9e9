#pragma once
// TLS sessions of the servers the proxy forwards to, kept so that a new connection to a server
// resumes its session instead of a full handshake (the certificate chain decoded and checked
// again). A session is kept only from a verified handshake and offered only to the same host and
// port; each is used once, as TLS 1.3 asks of its tickets. Several are kept per server, so that
// tunnels opened side by side each find one: a server issues its TLS 1.3 tickets after the
// handshake, one or two a connection, and each comes through the new-session callback.

#include <openssl/ssl.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "proxy/openssl_handles.h"

namespace quorvelin::proxy {

using SessionHandle = std::unique_ptr<SSL_SESSION, OpenSslFree<SSL_SESSION_free>>;

class UpstreamSessions {
 public:
  // Makes `context` hand every new client session of an SSL tagged by tag() to its cache.
  static void attach_to(SSL_CTX* context);
  // Marks `ssl` as a connection to `target` ("host:port") whose sessions go to `sessions`, which
  // must outlive it.
  static void tag(SSL* ssl, UpstreamSessions& sessions, const std::string& target);

  // The newest kept session for `target`, taken out of the cache; null when there is none.
  SessionHandle take(const std::string& target);
  void keep(const std::string& target, SessionHandle session);

 private:
  // Beyond twice the connections a client opens to one server at once (browsers: 6).
  static constexpr std::size_t kPerTarget = 16;
  static constexpr std::size_t kTargets = 1000;

  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<SessionHandle>> by_target_;
};

}  // namespace quorvelin::proxy
