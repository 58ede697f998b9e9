#include "shell/page_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <limits>
#include <vector>

#include "json/json.h"
#include "shell/gathering_stream.h"

namespace quorvelin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using WsStream = websocket::stream<GatheringStream>;

namespace {

constexpr auto kTokenTimeout = std::chrono::seconds(10);
// Until a socket has shown the secret it may send no more than this: nothing it says is held.
constexpr std::size_t kMaxTokenFrameBytes = 4096;
constexpr std::size_t kMaxFrameBytes = 256 * 1024 * 1024;
constexpr std::size_t kWritePieceBytes = PageFrame::kPieceBytes;
constexpr int kUnsentSocketBytes = 128 * 1024;
// Frames up to this size are copied into the socket's queue; longer ones are written from where
// they lie.
constexpr std::size_t kGatheredFrameBytes = GatheringStream::kQueuedBytes / 4;

// How much of what was written the kernel may hold before it has sent it to the page.
void set_unsent_bound(WsStream& ws, int bytes) {
  auto& socket = beast::get_lowest_layer(ws).socket();
  if (socket.is_open())
    ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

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

// The page's side of one socket: its writer takes the bridge's frames a batch at a time and
// writes them as successive messages on the socket's strand, the short ones gathered into few
// socket writes (gathering_stream.h).
// After each batch that took `ping_step` more paced bytes, a ping asks the page to say when it
// has read them: its pong follows everything written before it, whoever reads for the page.
class SocketPage : public std::enable_shared_from_this<SocketPage> {
 public:
  SocketPage(std::shared_ptr<WsStream> ws, std::size_t ping_step)
      : ws_(std::move(ws)), ping_step_(std::max<std::size_t>(ping_step, 1)) {}

  // Posted, never run inline: the caller may be inside the bridge.
  void start_writing(std::weak_ptr<PageBridge> bridge) {
    asio::post(ws_->get_executor(), [self = shared_from_this(), bridge = std::move(bridge)] {
      asio::co_spawn(self->ws_->get_executor(), write_all(self, bridge), asio::detached);
    });
  }

  // Ends the socket with a close frame; frames not yet written are dropped.
  void close(std::uint16_t code, std::string_view reason) {
    if (closing_.exchange(true)) return;
    asio::post(ws_->get_executor(), [ws = ws_, why = close_reason(code, reason)] {
      ws->async_close(why, [ws](beast::error_code) {});
    });
  }

  // A pong that answers one of the pings (a page may answer only the latest of several) tells
  // that the page has read the paced bytes up to its mark; any other pong is no answer.
  void pong(std::string_view payload, PageBridge& bridge) {
    auto answered = std::ranges::find_if(
        pings_, [payload](std::uint64_t mark) { return payload == std::to_string(mark); });
    if (answered == pings_.end()) return;
    const std::uint64_t mark = *answered;
    pings_.erase(pings_.begin(), answered + 1);
    bridge.paced_read_through(mark);
  }

  // A page that does not read would never take a close frame either: the connection itself
  // goes, and the write it blocks ends with it.
  void drop_stuck_page() {
    closing_ = true;
    asio::post(ws_->get_executor(), [ws = ws_] {
      beast::error_code ignored;
      beast::get_lowest_layer(*ws).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws).close();
    });
  }

 private:
  static awaitable<void> write_all(std::shared_ptr<SocketPage> self,
                                   std::weak_ptr<PageBridge> weak) {
    auto bridge = weak.lock();
    if (!bridge) co_return;
    self->ws_->text(true);
    for (;;) {
      std::vector<PageFrame> frames = bridge->take_frames();
      if (frames.empty()) co_return;
      beast::error_code error;
      for (const PageFrame& frame : frames) {
        if (!self->closing_) error = co_await self->write_frame(frame, *bridge);
        if (error || self->closing_) break;
      }
      bridge->note_progress();
      if (!error && !self->closing_) error = co_await self->ping_if_due(*bridge);
      if (error || self->closing_) {
        // Nothing more reaches this socket: what waits and what comes is dropped.
        self->closing_ = true;
        bridge->detach();
        co_return;
      }
    }
  }

  awaitable<beast::error_code> ping_if_due(PageBridge& bridge) {
    const std::uint64_t mark = bridge.paced_taken();
    beast::error_code error;
    if (mark - pinged_ < ping_step_) co_return error;
    pinged_ = mark;
    pings_.push_back(mark);
    co_await ws_->async_ping(websocket::ping_data(std::to_string(mark)),
                             asio::redirect_error(use_awaitable, error));
    co_return error;
  }

  // A short frame joins the socket's queue whole, with the frames around it, so that a burst
  // leaves in a few writes; it waits only while the queue is full, which is progress again once
  // it has room.
  awaitable<beast::error_code> write_frame(const PageFrame& frame, PageBridge& bridge) {
    if (frame.size() > kGatheredFrameBytes)
      co_return co_await write_long_frame(*ws_, frame, bridge);
    GatheringStream& queue = ws_->next_layer();
    beast::error_code error;
    while (ws_->is_open() && !queue.append_message({frame.head, frame.body, frame.tail})) {
      co_await queue.async_wait_for_room(asio::redirect_error(use_awaitable, error));
      if (error) co_return error;
      bridge.note_progress();
    }
    if (!ws_->is_open()) error = websocket::error::closed;
    co_return error;
  }

  // While a long frame is written the kernel may hold all of it that fits unsent: nothing
  // written after it can overtake it anyway, and handing it over in shares of the small bound
  // would wake this thread for each share, at the page's pace. What follows it meets the small
  // bound again.
  class RoomForLongFrame {
   public:
    RoomForLongFrame(WsStream& ws, std::size_t frame_size)
        : ws_(frame_size > std::size_t{kUnsentSocketBytes} ? &ws : nullptr) {
      if (ws_) set_unsent_bound(*ws_, std::numeric_limits<int>::max());
    }
    ~RoomForLongFrame() {
      if (ws_) set_unsent_bound(*ws_, kUnsentSocketBytes);
    }
    RoomForLongFrame(const RoomForLongFrame&) = delete;
    RoomForLongFrame& operator=(const RoomForLongFrame&) = delete;

   private:
    WsStream* ws_;
  };

  // A long frame goes out in pieces, each one progress: a page that reads a large answer
  // slowly is still reading.
  static awaitable<beast::error_code> write_long_frame(WsStream& ws, const PageFrame& frame,
                                                       PageBridge& bridge) {
    RoomForLongFrame room(ws, frame.size());
    const std::array<asio::const_buffer, 3> parts{
        asio::buffer(frame.head), asio::buffer(frame.body), asio::buffer(frame.tail)};
    beast::error_code error;
    if (frame.size() <= kWritePieceBytes) {
      co_await ws.async_write(parts, asio::redirect_error(use_awaitable, error));
      co_return error;
    }
    beast::buffers_suffix<std::array<asio::const_buffer, 3>> rest(parts);
    for (std::size_t left = frame.size(); left > 0 && !error;) {
      const std::size_t piece = std::min(left, kWritePieceBytes);
      const bool last = piece == left;
      co_await ws.async_write_some(last, beast::buffers_prefix(piece, rest),
                                   asio::redirect_error(use_awaitable, error));
      rest.consume(piece);
      left -= piece;
      if (!last) bridge.note_progress();
    }
    co_return error;
  }

  std::shared_ptr<WsStream> ws_;
  const std::size_t ping_step_;
  // On the socket's executor: the mark of the last ping, and the pings not yet answered.
  std::uint64_t pinged_ = 0;
  std::deque<std::uint64_t> pings_;
  std::atomic<bool> closing_ = false;
};

PageSockets::PageSockets(Shell& shell, std::string secret, WindowCommand window_command,
                         OutgoingFrames::Limits limits)
    : shell_(shell),
      secret_(std::move(secret)),
      window_command_(std::move(window_command)),
      limits_(limits) {}

awaitable<void> PageSockets::run(beast::tcp_stream stream, http::request<http::empty_body> request,
                                 std::chrono::steady_clock::time_point connected) {
  auto ws = std::make_shared<WsStream>(std::move(stream));
  // Each answer goes out as soon as it is written, not after the page acknowledges the last.
  // And what waits unsent in the kernel for the page stays small, so that an answer queues
  // behind little of the observations written before it (stream data is bounded by what the
  // page has read, through the pings); a page that reads fast never meets that bound.
  auto& socket = beast::get_lowest_layer(*ws).socket();
  beast::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  set_unsent_bound(*ws, kUnsentSocketBytes);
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
  // A message goes out as written, not cut into frames of a few kilobytes each of which costs
  // a write and a hand-over between threads.
  ws->auto_fragment(false);

  // The page hears it is ready only once it is the live one: a page admitted right after it
  // then always takes over from it, never the other way round.
  auto socket_page = std::make_shared<SocketPage>(ws, limits_.paced_bytes / 16);
  std::weak_ptr<SocketPage> weak_page = socket_page;
  PageBridge::Connection connection{
      .wake =
          [weak_page](std::weak_ptr<PageBridge> bridge) {
            if (auto page = weak_page.lock()) page->start_writing(std::move(bridge));
          },
      .fell_behind =
          [weak_page] {
            if (auto page = weak_page.lock()) page->drop_stuck_page();
          },
      .window = [this](const std::string& command, const Json&,
                       Reply reply) { window_command_(command, std::move(reply)); },
      .close =
          [weak_page](std::uint16_t code, std::string reason) {
            if (auto page = weak_page.lock()) page->close(code, reason);
          },
  };
  auto bridge = std::make_shared<PageBridge>(shell_, std::move(connection), limits_);
  bridge->count_paced_until_read();
  ws->control_callback([weak_page, weak_bridge = std::weak_ptr<PageBridge>(bridge)](
                           websocket::frame_type kind, beast::string_view payload) {
    if (kind != websocket::frame_type::pong) return;
    auto page = weak_page.lock();
    auto bridge = weak_bridge.lock();
    if (page && bridge) page->pong(payload, *bridge);
  });
  bridge->deliver_frame(R"({"ready":true})");
  // One live page at a time: the newest takes over.
  std::shared_ptr<SocketPage> previous;
  {
    std::lock_guard lock(socket_mutex_);
    previous = std::exchange(current_socket_, socket_page).lock();
  }
  if (previous) previous->close(websocket::close_code::going_away, "replaced");
  live_->set(bridge);

  // The page's next call is read only while what it has not read yet stays bounded.
  auto caught_up = std::make_shared<asio::steady_timer>(ws->get_executor());
  auto resume = [caught_up] {
    asio::post(caught_up->get_executor(), [caught_up] { caught_up->cancel(); });
  };
  for (;;) {
    caught_up->expires_at(asio::steady_timer::time_point::max());
    if (!bridge->may_read(resume))
      co_await caught_up->async_wait(asio::redirect_error(use_awaitable, error));
    co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, error));
    if (error) break;
    if (ws->got_text()) bridge->receive(beast::buffers_to_string(buffer.data()));
    buffer.consume(buffer.size());
  }
  live_->clear(bridge.get());
  bridge->detach();
}

}  // namespace quorvelin
