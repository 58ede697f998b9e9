#pragma once
// Passing a request that matched no route on to the server's target, through a client whose
// proxy settings are read once, when the server starts.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "http/url.h"
#include "mock/context.h"
#include "mock/proxy_settings.h"
#include "mock/reply.h"

namespace quorvelin::mock {

// The target base (trimmed, trailing slashes removed), the request path and its query.
std::string pass_through_url(std::string_view proxy_target, const MockRequestContext& context);

// `url` (made by pass_through_url) parsed for sending. Refused, with the reason, when it is no
// http or https URL, or when the request's path moved it off the target's scheme, host or port.
Expected<url::Url> parse_pass_through_url(std::string_view proxy_target, std::string_view url_text);

// Whether `target` names this server itself: a loopback or unspecified host on `own_port`.
bool targets_own_port(const url::Url& target, std::uint16_t own_port);

class PassThroughClient {
 public:
  // `settings` as read when the server starts.
  static Expected<PassThroughClient> create(ProxySettings settings);

  // Sends the request and reads the whole answer; blocks. A failure before the answer's head
  // is a 502 reply naming `url`, the text the target was parsed from. `cancelled` ends the
  // transfer early.
  MockReply send(const url::Url& target, const std::string& url, const std::string& method,
                 const HeaderList& fields, std::string_view body,
                 const std::atomic<bool>& cancelled) const;

  const ProxySettings& settings() const { return settings_; }

 private:
  ProxySettings settings_;
};

// 502 {"error": "Proxy to {url} failed: {reason}"}.
MockReply pass_through_failure(const std::string& url, std::string_view reason);

}  // namespace quorvelin::mock
