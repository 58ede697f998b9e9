#pragma once
// Passing a request that matched no route on to the server's target, through a client whose
// proxy settings are read once, when the server starts.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "http/transfer_engine.h"
#include "mock/context.h"
#include "mock/reply.h"
#include "platform/system_settings/proxy_settings.h"
#include "url/url.h"

namespace quorvelin::mock {

// The target base (trimmed, trailing slashes removed), the request path and its query.
std::string pass_through_url(std::string_view proxy_target, const MockRequestContext& context);

// `url` (made by pass_through_url) parsed for sending. Refused, with the reason, when it is no
// http or https URL, or when the request's path moved it off the target's scheme, host or port.
Expected<url::Url> parse_pass_through_url(std::string_view proxy_target, std::string_view url_text);

// Whether `target` names this server itself: a loopback or unspecified host on `own_port`.
bool targets_own_port(const url::Url& target, std::uint16_t own_port);

// One request to pass on.
struct PassThroughRequest {
  url::Url target;
  std::string url;  // the text `target` was parsed from, as error texts name it
  std::string method;
  HeaderList fields;
  std::string body;
  std::shared_ptr<std::atomic<bool>> cancelled;  // set to end the transfer early
};

class PassThroughClient {
 public:
  // `settings` as read when the server starts.
  static Expected<PassThroughClient> create(system_settings::ProxySettings settings);

  // Sends the request and reads the whole answer on the client's own transfer thread, so that
  // a slow target holds no worker; `done` gets the reply there, once. A failure before the
  // answer's head is a 502 reply.
  void send(PassThroughRequest request, std::function<void(MockReply)> done) const;

  const system_settings::ProxySettings& settings() const { return settings_; }

 private:
  struct Pending;
  static MockReply finish(Pending& pending, CURLcode result);

  system_settings::ProxySettings settings_;
  std::unique_ptr<http::TransferEngine> engine_;
};

// 502 {"error": "Proxy to {url} failed: {reason}"}.
MockReply pass_through_failure(const std::string& url, std::string_view reason);

}  // namespace quorvelin::mock
