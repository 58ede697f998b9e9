#include "shell/browser_carrier.h"

#include <fcntl.h>
#include <sodium.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "platform/stop_signals.h"
#include "runtime/runtime.h"
#include "shell/assets.h"
#include "shell/page_bridge.h"
#include "shell/page_secret.h"
#include "shell/page_socket.h"

namespace quorvelin {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

constexpr auto kRequestTimeout = std::chrono::seconds(30);

void close_on_exec(int fd) {
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// The carrier's sockets run on a thread of their own: a page's frames are read and written
// where their socket's readiness is seen, without handing each step over between the runtime's
// workers; only answers and events come over from them, once each.
class SocketThread {
 public:
  SocketThread() : work_(asio::make_work_guard(io_)) {
    thread_ = std::thread([this] { run_reporting_failures(io_, "page socket"); });
  }
  // What is still pending there (and holds the server) goes with the context, after the thread.
  ~SocketThread() {
    work_.reset();
    io_.stop();
    thread_.join();
  }
  SocketThread(const SocketThread&) = delete;
  SocketThread& operator=(const SocketThread&) = delete;

  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

// Shared by its coroutines, which may still be winding down on the socket thread after the
// carrier has returned.
class BrowserServer : public std::enable_shared_from_this<BrowserServer> {
 public:
  BrowserServer(Shell& shell, platform::StopSignals& stop, asio::io_context& sockets)
      : stop_(stop),
        sockets_io_(sockets),
        acceptor_(sockets),
        sockets_(shell, fresh_page_secret(), [this](const std::string& command, Reply reply) {
          window_command(command, std::move(reply));
        }) {}

  std::shared_ptr<LivePage> live_page() const { return sockets_.live_page(); }

  Expected<std::uint16_t> listen(std::uint16_t port) {
    beast::error_code error;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor_.open(endpoint.protocol(), error);
    if (!error) close_on_exec(acceptor_.native_handle());
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error)
      return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message());
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(acceptor_.get_executor(), accept_loop(shared_from_this()), asio::detached);
    return port_;
  }

  const std::string& secret() const { return sockets_.secret(); }

  // Closes the listener and the live page, waiting until that has happened on the runtime.
  void shut_down() {
    std::promise<void> done;
    asio::post(acceptor_.get_executor(), [&] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      done.set_value();
    });
    done.get_future().wait_for(std::chrono::seconds(5));
    sockets_.live_page()->set(nullptr);
  }

 private:
  awaitable<void> accept_loop(std::shared_ptr<BrowserServer> self) {
    for (;;) {
      beast::error_code error;
      tcp::socket socket =
          co_await acceptor_.async_accept(sockets_io_, asio::redirect_error(use_awaitable, error));
      if (error) {
        if (!acceptor_.is_open()) co_return;
        continue;
      }
      close_on_exec(socket.native_handle());
      auto executor = socket.get_executor();
      asio::co_spawn(executor, self->serve_connection(self, std::move(socket)), asio::detached);
    }
  }

  bool host_allowed(std::string_view host) const {
    std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }

  bool origin_allowed(std::string_view origin) const {
    std::string port = ":" + std::to_string(port_);
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
  }

  template <class Body>
  static void finish(http::response<Body>& response, bool keep_alive) {
    response.keep_alive(keep_alive);
    response.prepare_payload();
  }

  awaitable<void> serve_connection(std::shared_ptr<BrowserServer>, tcp::socket socket) {
    const auto connected = std::chrono::steady_clock::now();
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::empty_body> parser;
      parser.header_limit(64 * 1024);
      stream.expires_after(kRequestTimeout);
      beast::error_code error;
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, error));
      if (error) co_return;
      auto& request = parser.get();

      bool refused = !host_allowed(request[http::field::host]);
      if (auto origin = request.find(http::field::origin); origin != request.end())
        refused = refused || !origin_allowed(origin->value());
      if (refused) {
        http::response<http::string_body> response(http::status::forbidden, request.version());
        response.set(http::field::content_type, "text/plain");
        response.body() = "Forbidden";
        finish(response, false);
        co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, error));
        stream.socket().shutdown(tcp::socket::shutdown_both, error);
        co_return;
      }

      std::string_view target = request.target();
      std::string_view path = target.substr(0, target.find_first_of("?#"));
      if (websocket::is_upgrade(request) && path == "/ipc") {
        stream.expires_never();
        co_await sockets_.run(std::move(stream), std::move(request), connected);
        co_return;
      }

      http::response<http::string_body> response;
      response.version(request.version());
      if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response.result(http::status::method_not_allowed);
        response.set(http::field::allow, "GET, HEAD");
      } else if (auto asset = serve_asset(path)) {
        if (asset->fallback_note) std::fprintf(stderr, "%s\n", asset->fallback_note->c_str());
        response.result(http::status::ok);
        response.set(http::field::content_type, asset->content_type);
        for (const auto& [name, value] : asset->headers) response.set(name, value);
        response.body() = std::move(asset->body);
      } else {
        response.result(http::status::not_found);
        response.set(http::field::content_type, "text/plain");
        response.body() = asset.error();
      }
      bool keep_alive = request.keep_alive();
      finish(response, keep_alive);
      if (request.method() == http::verb::head) {
        http::response_serializer<http::string_body> serializer(response);
        serializer.split(true);
        co_await http::async_write_header(stream, serializer,
                                          asio::redirect_error(use_awaitable, error));
      } else {
        co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, error));
      }
      if (error || !keep_alive) co_return;
    }
  }

  // A browser tab has no window of ours: the window buttons do nothing, except that closing
  // ends the application as closing the desktop window does; questions about the window are
  // answered as for one maximised window where a tab can tell, and refused where it cannot.
  void window_command(const std::string& command, Reply reply) {
    static constexpr std::string_view kControls[] = {"close",
                                                     "maximize",
                                                     "minimize",
                                                     "start_dragging",
                                                     "toggle_maximize",
                                                     "unmaximize",
                                                     "internal_toggle_maximize"};
    if (command == "close") stop_.request_stop();
    if (std::ranges::find(kControls, command) != std::end(kControls)) return reply.resolve_null();
    if (command == "is_maximized") return reply.resolve_bool(true);
    if (command == "get_all_windows") return reply.resolve(R"(["main"])");
    reject_unanswered(reply, "plugin:window|" + command);
  }

  platform::StopSignals& stop_;
  asio::io_context& sockets_io_;
  tcp::acceptor acceptor_;
  PageSockets sockets_;
  std::uint16_t port_ = 0;
};

}  // namespace

Expected<void> run_browser_carrier(Shell& shell, std::optional<std::uint16_t> port) {
  if (sodium_init() < 0) return fail("cannot initialise the random source");
  auto stop = platform::StopSignals::open();
  if (!stop) return stop.failure();
  SocketThread socket_thread;
  auto server = std::make_shared<BrowserServer>(shell, **stop, socket_thread.io());
  shell.app().set_event_sink(server->live_page());
  auto bound = server->listen(port.value_or(0));
  if (!bound) {
    shell.app().set_event_sink(nullptr);
    return bound.failure();
  }
  std::printf("Quorvelin is serving on http://127.0.0.1:%u/#token=%s\n", unsigned(*bound),
              server->secret().c_str());
  std::fflush(stdout);
  (*stop)->wait();
  server->shut_down();
  shell.app().set_event_sink(nullptr);
  return {};
}

}  // namespace quorvelin
