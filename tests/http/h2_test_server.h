#pragma once
// A small HTTP/2 server over TLS on 127.0.0.1 that speaks only h2 (chosen by ALPN; a client that
// does not pick h2 is dropped). Each request gets the response its handler makes, the body sent
// in the given pieces, `pause` apart.

#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/loopback_server.h"
#include "support/test_server.h"

namespace quorvelin::testing {

struct H2Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // lower-case names
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
};

using H2Handler = std::function<H2Response(const ReceivedRequest&)>;

class H2TestServer {
 public:
  // `tls` must select "h2" by ALPN (Pki::Alpn::OfferH2).
  H2TestServer(H2Handler handler, SSL_CTX* tls);
  ~H2TestServer();
  H2TestServer(const H2TestServer&) = delete;
  H2TestServer& operator=(const H2TestServer&) = delete;

  std::string url(std::string_view path = "/") const;
  // Requests as received: method and target from the pseudo-headers, the other fields in order.
  std::vector<ReceivedRequest> requests() const;

 private:
  class Connection;

  H2Handler handler_;
  SSL_CTX* tls_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace quorvelin::testing
