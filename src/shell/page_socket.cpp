#include "shell/page_socket.h"

#include <sodium.h>

#include <algorithm>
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
// Until a socket has shown the secret it may send no more than this: nothing it says is held.
constexpr std::size_t kMaxTokenFrameBytes = 4096;
constexpr std::size_t kMaxFrameBytes = 256 * 1024 * 1024;
// A page this far behind in reading does not catch up: past it its socket goes (the page
// reconnects or says the back end is gone), and the program keeps its memory.
constexpr std::size_t kMaxQueuedBytes = 64 * 1024 * 1024;

bool same_secret(std::string_view given, std::string_view secret) {
  return given.size() == secret.size() &&
         sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

// A close frame's reason is at most 123 bytes of UTF-8: ours are cut to that, in ASCII.
websocket::close_reason close_reason(std::uint16_t code, std::string_view reason) {
  std::string ascii(reason.substr(0, 123));
  for (char& c : ascii)
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
  return websocket::close_reason(static_cast<websocket::close_code>(code), ascii);
}

}  // namespace

// The page's side of one socket: frames are queued in the order the bridge hands them over and
// written one at a time on the socket's strand, at most kMaxQueuedBytes of them.
class SocketPage : public std::enable_shared_from_this<SocketPage> {
 public:
  explicit SocketPage(std::shared_ptr<WsStream> ws) : ws_(std::move(ws)) {}

  void send(std::string frame) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      if (queued_bytes_ > kMaxQueuedBytes) return drop_stuck_page();
      queued_bytes_ += frame.size();
      queue_.push_back(std::move(frame));
      if (writing_) return;
      writing_ = true;
    }
    // Posted, never run inline: the writer takes the lock this caller may still be under.
    asio::post(ws_->get_executor(), [self = shared_from_this()] {
      asio::co_spawn(self->ws_->get_executor(), write_all(self), asio::detached);
    });
  }

  // Ends the socket with a close frame; frames still queued are dropped.
  void close(std::uint16_t code, std::string_view reason) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      closing_ = true;
    }
    asio::post(ws_->get_executor(), [ws = ws_, why = close_reason(code, reason)] {
      ws->async_close(why, [ws](beast::error_code) {});
    });
  }

 private:
  // Under the lock. A page that does not read would never take a close frame either: the
  // connection itself goes, and the write it blocks ends with it.
  void drop_stuck_page() {
    closing_ = true;
    queue_.clear();
    queued_bytes_ = 0;
    asio::post(ws_->get_executor(), [ws = ws_] {
      beast::error_code ignored;
      beast::get_lowest_layer(*ws).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws).close();
    });
  }

  static awaitable<void> write_all(std::shared_ptr<SocketPage> self) {
    std::size_t written = 0;
    for (;;) {
      std::string frame;
      {
        std::lock_guard lock(self->mutex_);
        self->queued_bytes_ -= std::min(written, self->queued_bytes_);
        if (self->queue_.empty() || self->closing_) {
          self->writing_ = false;
          co_return;
        }
        frame = std::move(self->queue_.front());
        self->queue_.pop_front();
      }
      written = frame.size();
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
  std::size_t queued_bytes_ = 0;  // queued and being written
  bool writing_ = false;
  bool closing_ = false;
};

PageSockets::PageSockets(Shell& shell, std::string secret, WindowCommand window_command)
    : shell_(shell), secret_(std::move(secret)), window_command_(std::move(window_command)) {}

awaitable<void> PageSockets::run(beast::tcp_stream stream, http::request<http::empty_body> request,
                                 std::chrono::steady_clock::time_point connected) {
  auto ws = std::make_shared<WsStream>(std::move(stream));
  ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->read_message_max(kMaxTokenFrameBytes);
  // The secret is due within the deadline of the connection, however slowly it came this far.
  asio::steady_timer deadline(ws->get_executor(), connected + kTokenTimeout);
  deadline.async_wait([ws](beast::error_code waited) {
    if (!waited) beast::get_lowest_layer(*ws).close();
  });
  beast::error_code error;
  co_await ws->async_accept(request, asio::redirect_error(use_awaitable, error));
  if (error) co_return;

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
  ws->read_message_max(kMaxFrameBytes);

  // The page hears it is ready only once it is the live one: a page admitted right after it
  // then always takes over from it, never the other way round.
  auto socket_page = std::make_shared<SocketPage>(ws);
  socket_page->send(R"({"ready":true})");
  auto bridge = std::make_shared<PageBridge>(
      shell_, [socket_page](std::string frame) { socket_page->send(std::move(frame)); },
      [this](const std::string& command, const Json&, Reply reply) {
        window_command_(command, std::move(reply));
      },
      [weak = std::weak_ptr(socket_page)](std::uint16_t code, std::string reason) {
        if (auto page = weak.lock()) page->close(code, reason);
      });
  // One live page at a time: the newest takes over.
  std::shared_ptr<SocketPage> previous;
  {
    std::lock_guard lock(socket_mutex_);
    previous = std::exchange(current_socket_, socket_page).lock();
  }
  if (previous) previous->close(websocket::close_code::going_away, "replaced");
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
