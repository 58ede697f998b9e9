#pragma once
// The stream under a page's WebSocket: every write on it (the WebSocket's messages, pings, pongs
// and close frames, and the whole frames the page's writer encodes itself with append_message)
// joins one queue of bytes in the order written, and the queue leaves in as few socket writes as
// it takes, one at a time. A write is taken at once while less than `kQueuedBytes` waits, so a
// burst of small frames costs one system call, not one each; past that it waits for the socket,
// so what waits here stays bounded and a page that stops reading still holds its writer.
// Every write is taken whole or not at all, so nothing is ever written into another frame.
// Used on the socket's executor only.

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvelin {

class GatheringStream {
 public:
  using executor_type = boost::beast::tcp_stream::executor_type;
  using WriteHandler =
      boost::asio::any_completion_handler<void(boost::beast::error_code, std::size_t)>;
  using WaitHandler = boost::asio::any_completion_handler<void(boost::beast::error_code)>;

  static constexpr std::size_t kQueuedBytes = 64 * 1024;

  explicit GatheringStream(boost::beast::tcp_stream next);
  GatheringStream(GatheringStream&&) = default;
  // A write still under way ends with the socket.
  ~GatheringStream();

  executor_type get_executor() noexcept { return state_->next.get_executor(); }
  boost::beast::tcp_stream& next_layer() noexcept { return state_->next; }
  const boost::beast::tcp_stream& next_layer() const noexcept { return state_->next; }

  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return state_->next.async_read_some(buffers, std::forward<Handler>(handler));
  }

  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code, std::size_t)>(
        [state = state_](auto handler, const Buffers& buffers) {
          submit(state, Write{{boost::asio::buffer_sequence_begin(buffers),
                               boost::asio::buffer_sequence_end(buffers)},
                              WriteHandler(std::move(handler))});
        },
        handler, buffers);
  }

  // For the page's writer: queues the text made of `parts` as one whole unmasked text message
  // when there is room now; false when there is none (async_wait_for_room) or the socket failed.
  bool append_message(std::initializer_list<std::string_view> parts);
  // Completes once there is room again, or with the error that ended the socket.
  template <class Handler>
  auto async_wait_for_room(Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code)>(
        [state = state_](auto handler) { wait_for_room(state, WaitHandler(std::move(handler))); },
        handler);
  }
  // Completes once everything queued has been written, or with the socket's error.
  template <class Handler>
  auto async_drain(Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code)>(
        [state = state_](auto handler) { drain(state, WaitHandler(std::move(handler))); }, handler);
  }

 private:
  struct Write {
    std::vector<boost::asio::const_buffer> parts;
    WriteHandler handler;
  };
  // Shared with the socket writes under way, which may end after the stream has gone.
  struct State {
    explicit State(boost::beast::tcp_stream stream) : next(std::move(stream)) {}
    boost::beast::tcp_stream next;
    std::string queued;   // taken, not yet handed to the socket
    std::string sending;  // handed to the socket, being written
    bool writing = false;
    bool send_posted = false;
    boost::beast::error_code failed;
    std::optional<Write> waiting_write;  // too large to take now
    std::optional<WaitHandler> room_waiter;
    std::vector<WaitHandler> drain_waiters;
  };

  static void submit(const std::shared_ptr<State>& state, Write write);
  static void wait_for_room(const std::shared_ptr<State>& state, WaitHandler handler);
  static void drain(const std::shared_ptr<State>& state, WaitHandler handler);
  static void schedule_send(const std::shared_ptr<State>& state);
  static void send(const std::shared_ptr<State>& state);
  static void sent(const std::shared_ptr<State>& state, boost::beast::error_code error);
  // A write that waits keeps its place: nothing is queued before it meanwhile.
  static bool has_room(const State& state) {
    return !state.failed && !state.waiting_write && state.queued.size() < kQueuedBytes;
  }

  std::shared_ptr<State> state_;
};

// How the WebSocket ends its connection: what is queued goes out first.
void teardown(boost::beast::role_type role, GatheringStream& stream,
              boost::beast::error_code& error);

template <class Handler>
void async_teardown(boost::beast::role_type role, GatheringStream& stream, Handler&& handler) {
  stream.async_drain(
      [role, &stream, handler = std::forward<Handler>(handler)](boost::beast::error_code) mutable {
        boost::beast::async_teardown(role, stream.next_layer(), std::move(handler));
      });
}

}  // namespace quorvelin
