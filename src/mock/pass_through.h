#pragma once
// Passing a request that matched no route on to the server's target, through a client whose
// proxy settings are read once, when the server starts.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "mock/context.h"
#include "mock/reply.h"

namespace quorvelin::mock {

// Empty texts mean "none".
struct ProxySettings {
  std::string http;
  std::string https;
  std::string all;
  std::string no_proxy;  // comma-separated hosts reached directly
};

// From ALL_PROXY, HTTP_PROXY, HTTPS_PROXY and NO_PROXY (each also in lower case); nothing at all
// when REQUEST_METHOD is set.
ProxySettings read_proxy_settings();

// The proxy a URL of that scheme goes through, or empty.
std::string proxy_for_scheme(const ProxySettings& settings, std::string_view scheme);

// The target base (trimmed, trailing slashes removed), the request path and its query.
std::string pass_through_url(std::string_view proxy_target, const MockRequestContext& context);

// Whether `url` names this server itself: a loopback or unspecified host on `own_port`.
bool targets_own_port(const std::string& url, std::uint16_t own_port);

class PassThroughClient {
 public:
  static Expected<PassThroughClient> create();

  // Sends the request and reads the whole answer; blocks. A failure before the answer's head
  // is a 502 reply. `cancelled` ends the transfer early.
  MockReply send(const std::string& url, const std::string& method, const HeaderList& fields,
                 std::string_view body, const std::atomic<bool>& cancelled) const;

  const ProxySettings& settings() const { return settings_; }

 private:
  ProxySettings settings_;
};

// 502 {"error": "Proxy to {url} failed: {reason}"}.
MockReply pass_through_failure(const std::string& url, std::string_view reason);

}  // namespace quorvelin::mock
