#pragma once
// Inside the proxy engine: the state one run shares, and one client connection.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/byte_budget.h"
#include "proxy/capture_handler.h"
#include "proxy/certificate_authority.h"
#include "proxy/connection_deadline.h"
#include "proxy/connection_limits.h"
#include "proxy/event_loops.h"
#include "proxy/upstream_sessions.h"
#include "runtime/use_nothrow.h"

namespace quorvelin::proxy {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
template <class T = void>
using awaitable = asio::awaitable<T>;

using TlsClientStream = asio::ssl::stream<beast::tcp_stream&>;

struct ClientConnection;
struct Upstream;

// Why an exchange ended when the proxy stopped it.
inline constexpr std::string_view kStoppingReason = "the proxy is stopping";

struct Engine {
  Engine(EventLoops& loops, std::shared_ptr<ProxyCertificateAuthority> authority,
         CaptureHandler hooks, ConnectionLimits limits);

  EventLoops& loops;
  tcp::acceptor acceptor;  // on the first loop
  tcp::endpoint own_endpoint;
  std::shared_ptr<ProxyCertificateAuthority> authority;
  CaptureHandler hooks;
  ConnectionLimits limits;
  asio::ssl::context upstream_tls;
  UpstreamSessions upstream_sessions;  // for upstream_tls
  // What the request bodies of all its exchanges hold at once.
  std::shared_ptr<ByteBudget> body_budget;

  std::mutex mutex;
  bool stopping = false;
  std::unordered_set<ClientConnection*> connections;

  bool is_own_endpoint(const tcp::endpoint& endpoint) const;
};

// One accepted client. Everything on it, its upstream connections included, runs on its loop.
struct ClientConnection : std::enable_shared_from_this<ClientConnection> {
  ClientConnection(std::shared_ptr<Engine> engine, tcp::socket socket);
  ~ClientConnection();
  // Joins the engine's list of open connections (reached by a graceful stop); false once the
  // proxy is stopping.
  bool enlist();

  // Ends what the connection waits on once a stop's grace has passed: its server connection
  // (the exchange then ends and its client is answered), or, with `client_too`, the client's
  // connection as well. On the connection's loop.
  void abort(bool client_too);

  std::shared_ptr<Engine> engine;
  beast::tcp_stream stream;
  // Closes the client's connection when it waits too long for a request.
  ConnectionDeadline deadline{stream.socket()};
  std::unique_ptr<Upstream> upstream;  // the server connection in use, open or opening
  bool idle = true;                    // waiting for the next request
  bool stopping = false;               // finish the current request, then close
  bool aborted = false;                // stopped: open no server connection any more
};

}  // namespace quorvelin::proxy
