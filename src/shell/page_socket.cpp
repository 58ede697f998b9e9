#include "shell/page_socket.h"

#include <sodium.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>

#include "json/json.h"

namespace quorvelin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using WsStream = websocket::stream<beast::tcp_stream>;

namespace {

constexpr auto kTokenTimeout = std::chrono::seconds(10);
constexpr std::size_t kMaxFrameBytes = 256 * 1024 * 1024;

bool same_secret(std::string_view given, std::string_view secret) {
  return given.size() == secret.size() &&
         sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

}  // namespace

// The page's side of one socket: frames are queued in the order the bridge hands them over and
// written one at a time on the socket's strand.
class SocketPage : public std::enable_shared_from_this<SocketPage> {
 public:
  explicit SocketPage(std::shared_ptr<WsStream> ws) : ws_(std::move(ws)) {}

  void send(std::string frame) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      queue_.push_back(std::move(frame));
      if (writing_) return;
      writing_ = true;
    }
    // Posted, never run inline: the writer takes the lock this caller may still be under.
    asio::post(ws_->get_executor(), [self = shared_from_this()] {
      asio::co_spawn(self->ws_->get_executor(), write_all(self), asio::detached);
    });
  }

  // Another page took over: the old socket is closed with a normal close.
  void close() {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      closing_ = true;
    }
    asio::post(ws_->get_executor(), [ws = ws_] {
      ws->async_close(websocket::close_reason(websocket::close_code::going_away, "replaced"),
                      [ws](beast::error_code) {});
    });
  }

 private:
  static awaitable<void> write_all(std::shared_ptr<SocketPage> self) {
    for (;;) {
      std::string frame;
      {
        std::lock_guard lock(self->mutex_);
        if (self->queue_.empty() || self->closing_) {
          self->writing_ = false;
          co_return;
        }
        frame = std::move(self->queue_.front());
        self->queue_.pop_front();
      }
      beast::error_code error;
      self->ws_->text(true);
      co_await self->ws_->async_write(asio::buffer(frame),
                                      asio::redirect_error(use_awaitable, error));
      if (error) {
        std::lock_guard lock(self->mutex_);
        self->closing_ = true;
        self->writing_ = false;
        co_return;
      }
    }
  }

  std::shared_ptr<WsStream> ws_;
  std::mutex mutex_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool closing_ = false;
};

PageSockets::PageSockets(Shell& shell, std::string secret, WindowCommand window_command)
    : shell_(shell), secret_(std::move(secret)), window_command_(std::move(window_command)) {}

awaitable<void> PageSockets::run(beast::tcp_stream stream,
                                 http::request<http::empty_body> request) {
  auto ws = std::make_shared<WsStream>(std::move(stream));
  ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->read_message_max(kMaxFrameBytes);
  beast::error_code error;
  co_await ws->async_accept(request, asio::redirect_error(use_awaitable, error));
  if (error) co_return;

  asio::steady_timer deadline(ws->get_executor(), kTokenTimeout);
  deadline.async_wait([ws](beast::error_code waited) {
    if (!waited) beast::get_lowest_layer(*ws).close();
  });
  beast::flat_buffer buffer;
  co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, error));
  deadline.cancel();
  if (error) co_return;
  auto first = json::parse(beast::buffers_to_string(buffer.data()));
  buffer.consume(buffer.size());
  bool admitted = ws->got_text() && first && first->is_object() && first->contains("token") &&
                  (*first)["token"].is_string() &&
                  same_secret((*first)["token"].get<std::string>(), secret_);
  if (!admitted) {
    co_await ws->async_close(websocket::close_reason(websocket::close_code::policy_error),
                             asio::redirect_error(use_awaitable, error));
    co_return;
  }
  ws->text(true);
  std::string ready = R"({"ready":true})";
  co_await ws->async_write(asio::buffer(ready), asio::redirect_error(use_awaitable, error));
  if (error) co_return;

  auto socket_page = std::make_shared<SocketPage>(ws);
  auto bridge = std::make_shared<PageBridge>(
      shell_, [socket_page](std::string frame) { socket_page->send(std::move(frame)); },
      [this](const std::string& command, const Json&, Reply reply) {
        window_command_(command, std::move(reply));
      });
  // One live page at a time: the newest takes over.
  std::shared_ptr<SocketPage> previous;
  {
    std::lock_guard lock(socket_mutex_);
    previous = std::exchange(current_socket_, socket_page).lock();
  }
  if (previous) previous->close();
  live_->set(bridge);

  for (;;) {
    co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, error));
    if (error) break;
    if (ws->got_text()) bridge->receive(beast::buffers_to_string(buffer.data()));
    buffer.consume(buffer.size());
  }
  live_->clear(bridge.get());
  bridge->detach();
}

}  // namespace quorvelin
