#pragma once
// Passing a request that matched no route on to the server's target, through a client whose
// proxy settings are read once, when the server starts.

#include <atomic>
#include <chrono>
#include <cstddef>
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

// What one server's passing on may hold: a target's answer is held whole, the request's body is
// held (a copy of it) until it is sent, and every request passed on holds a connection.
struct PassThroughLimits {
  std::size_t max_answer_bytes = std::size_t{512} << 20;  // the answer's body; beyond: 502
  // The bodies every server of the program passes on, held at once: the requests' copies that
  // are sent and the answers that are read; beyond: 502 (a request whose body does not fit is
  // not sent).
  std::size_t max_total_bytes = std::size_t{1} << 30;
  std::chrono::seconds max_silence{60};  // without a byte from the target (no answer); then 502
  std::size_t max_in_flight = 128;       // requests being passed on at once; beyond: 502
  std::size_t max_hops = 8;              // mock servers a request may pass through in a row
};

PassThroughLimits pass_through_limits();
// Read by servers that start afterwards, which share one budget of the total. Tests make the
// limits small.
void set_pass_through_limits(const PassThroughLimits& limits);

// Where the server itself listens, so that nothing is passed on to it.
struct OwnListener {
  std::uint16_t port = 0;
  bool all_addresses = false;  // exposed to the network: every address of this machine
};

// The target base (trimmed, trailing slashes removed), the request path and its query.
std::string pass_through_url(std::string_view proxy_target, const MockRequestContext& context);

// `url` (made by pass_through_url) parsed for sending. Refused, with the reason, when it is no
// http or https URL, or when the request's path moved it off the target's scheme, host or port.
Expected<url::Url> parse_pass_through_url(std::string_view proxy_target, std::string_view url_text);

// Whether `target` names the listener, in any spelling of this machine's addresses.
bool targets_listener(const url::Url& target, const OwnListener& listener);

// One request to pass on.
struct PassThroughRequest {
  url::Url target;
  std::string url;  // the text `target` was parsed from, as error texts name it
  std::string method;
  HeaderList fields;
  // Read only by send(), which copies it (within the budget of the bodies passed on) before it
  // returns: it may point into the request being answered.
  std::string_view body;
  std::shared_ptr<std::atomic<bool>> cancelled;  // set to end the transfer early
};

class PassThroughClient {
 public:
  // `settings` as read when the server starts.
  static Expected<PassThroughClient> create(system_settings::ProxySettings settings,
                                            OwnListener listener,
                                            PassThroughLimits limits = pass_through_limits());

  // Sends the request and reads the whole answer on the client's own transfer thread, so that
  // a slow target holds no worker; `done` gets the reply there, once. A failure before the
  // answer's head, a request that loops back to this server, and a request's body or an
  // answer beyond the limits are 502 replies.
  void send(PassThroughRequest request, std::function<void(MockReply)> done) const;

  const system_settings::ProxySettings& settings() const { return settings_; }

 private:
  struct Pending;
  struct Shared;
  static MockReply finish(Pending& pending, CURLcode result);

  system_settings::ProxySettings settings_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<http::TransferEngine> engine_;  // last: its transfers use the members above
};

// 502 {"error": "Proxy to {url} failed: {reason}"}.
MockReply pass_through_failure(const std::string& url, std::string_view reason);

}  // namespace quorvelin::mock
