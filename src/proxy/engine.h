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
#include <unordered_set>

#include "proxy/capture_handler.h"
#include "proxy/certificate_authority.h"
#include "proxy/connection_limits.h"
#include "proxy/event_loops.h"
#include "runtime/use_nothrow.h"

namespace quorvelin::proxy {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
template <class T = void>
using awaitable = asio::awaitable<T>;

using TlsClientStream = asio::ssl::stream<beast::tcp_stream&>;

struct ClientConnection;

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

  std::shared_ptr<Engine> engine;
  beast::tcp_stream stream;
  bool idle = true;       // waiting for the next request
  bool stopping = false;  // finish the current request, then close
};

}  // namespace quorvelin::proxy
