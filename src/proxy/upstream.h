#pragma once
// Connections from the proxy to the servers it forwards to: direct (never through a proxy),
// TLS 1.2 or 1.3 verified against the system's trusted roots with the host name checked.

#include <boost/beast/core/flat_buffer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/expected.h"
#include "proxy/engine.h"

namespace quorvelin::proxy {

struct UpstreamTarget {
  bool tls = false;
  std::string host;  // an IPv6 address keeps its brackets
  std::uint16_t port = 0;
  bool operator==(const UpstreamTarget&) const = default;
};

// One server connection of a client connection. Its socket stays where it was made from the
// connect on, so that a stopping proxy can close it whatever the exchange is waiting for.
struct Upstream {
  explicit Upstream(const asio::any_io_executor& executor, UpstreamTarget to)
      : target(std::move(to)), tcp(executor) {}

  UpstreamTarget target;
  beast::tcp_stream tcp;
  std::optional<asio::ssl::stream<beast::tcp_stream&>> tls;  // over `tcp`, for https targets
  beast::flat_buffer buffer;
  bool reusable = true;
  // Stands for an opening ahead of the first request that failed: why (see open_upstream_ahead).
  std::optional<Failure> failed_ahead;
};

// The trust settings of upstream TLS, made once per run.
asio::ssl::context make_upstream_tls_context();

// Opens `connection.upstream` to `target` (connect, then the TLS handshake for https), in place
// of the one it had; on failure it has none. Refuses the proxy's own address, and any target
// once the proxy is stopping.
awaitable<Expected<void>> open_upstream(ClientConnection& connection, UpstreamTarget target);

// Opens `connection.upstream` to `target` before the request that will go there has come, so
// that the connect and handshake overlap what the client does meanwhile. Opened, it is reused as
// a kept-alive one would be; failed, the next open_upstream to that target answers its failure
// rather than trying again.
awaitable<> open_upstream_ahead(ClientConnection& connection, UpstreamTarget target);

class BodyPassOn;

struct Exchanged {
  Response response;  // with the whole body, or its first part when it was passed on
  std::uint64_t body_size = 0;
  bool passed_on = false;  // the client has had the whole answer through the pass-on
};

// Sends the request and reads the response (a 101 answer ends at its head): whole, or, when the
// body is larger than `keep`, its first `keep` bytes, the rest going to `pass_on` as it comes.
awaitable<Expected<Exchanged>> exchange(Upstream& upstream, Request& request, std::size_t keep,
                                        BodyPassOn& pass_on);

}  // namespace quorvelin::proxy
