#include "shell/gathering_stream.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "shell/frames.h"

namespace quorvelin {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

// Handlers run later, never inside the call that took their write, on the socket's executor:
// every user of the stream runs there.
template <class Handler, class... Args>
void complete_later(const asio::any_io_executor& executor, Handler handler, Args... args) {
  asio::post(executor,
             [handler = std::move(handler), args...]() mutable { std::move(handler)(args...); });
}

// A server's frame header for one whole text message: no mask, the length in its shortest form.
void append_text_header(std::string& out, std::size_t length) {
  out.push_back(static_cast<char>(0x81));
  if (length < 126) {
    out.push_back(static_cast<char>(length));
    return;
  }
  const int bytes = length <= 0xFFFF ? 2 : 8;
  out.push_back(static_cast<char>(bytes == 2 ? 126 : 127));
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

// How much one system call may hand the socket: asio's own bound of 64 KiB would cut a batch or
// a long frame into many writes, each another turn of the loop.
std::size_t in_large_pieces(const beast::error_code& error, std::size_t) {
  return error ? 0 : PageFrame::kPieceBytes;
}

}  // namespace

GatheringStream::GatheringStream(beast::tcp_stream next)
    : state_(std::make_shared<State>(std::move(next))) {}

GatheringStream::~GatheringStream() {
  if (state_ && state_->writing) {
    beast::error_code ignored;
    state_->next.socket().close(ignored);
  }
}

bool GatheringStream::append_message(std::initializer_list<std::string_view> parts) {
  if (!has_room(*state_)) return false;
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  append_text_header(state_->queued, length);
  for (std::string_view part : parts) state_->queued.append(part);
  schedule_send(state_);
  return true;
}

void GatheringStream::submit(const std::shared_ptr<State>& state, Write write) {
  const std::size_t size = asio::buffer_size(write.parts);
  const asio::any_io_executor executor = state->next.get_executor();
  if (state->failed) return complete_later(executor, std::move(write.handler), state->failed, 0);
  if (state->queued.size() + size <= kQueuedBytes) {
    for (const asio::const_buffer& part : write.parts)
      state->queued.append(static_cast<const char*>(part.data()), part.size());
    complete_later(executor, std::move(write.handler), beast::error_code(), size);
    return schedule_send(state);
  }
  if (!state->writing && state->queued.empty()) {
    // Too large to be worth a copy, and nothing before it: it goes out from where it lies.
    state->writing = true;
    asio::async_write(state->next, write.parts, in_large_pieces,
                      [state, handler = std::move(write.handler)](beast::error_code error,
                                                                  std::size_t written) mutable {
                        std::move(handler)(error, written);
                        sent(state, error);
                      });
    return;
  }
  state->waiting_write = std::move(write);
  schedule_send(state);
}

void GatheringStream::wait_for_room(const std::shared_ptr<State>& state, WaitHandler handler) {
  if (has_room(*state) || state->failed)
    return complete_later(state->next.get_executor(), std::move(handler), state->failed);
  state->room_waiter = std::move(handler);
}

void GatheringStream::drain(const std::shared_ptr<State>& state, WaitHandler handler) {
  if (state->failed || (!state->writing && state->queued.empty() && !state->waiting_write))
    return complete_later(state->next.get_executor(), std::move(handler), state->failed);
  state->drain_waiters.push_back(std::move(handler));
}

// The socket is written a moment later, so that what the current handler writes goes along.
void GatheringStream::schedule_send(const std::shared_ptr<State>& state) {
  if (state->writing || state->send_posted || state->queued.empty()) return;
  state->send_posted = true;
  asio::post(state->next.get_executor(), [state] {
    state->send_posted = false;
    send(state);
  });
}

void GatheringStream::send(const std::shared_ptr<State>& state) {
  if (state->writing || state->failed || state->queued.empty()) return;
  state->writing = true;
  state->sending.clear();
  std::swap(state->sending, state->queued);
  asio::async_write(state->next, asio::buffer(state->sending), in_large_pieces,
                    [state](beast::error_code error, std::size_t) { sent(state, error); });
}

void GatheringStream::sent(const std::shared_ptr<State>& state, beast::error_code error) {
  state->writing = false;
  const asio::any_io_executor executor = state->next.get_executor();
  if (error && !state->failed) state->failed = error;
  if (state->waiting_write) {
    Write write = std::move(*state->waiting_write);
    state->waiting_write.reset();
    submit(state, std::move(write));
  }
  if (state->room_waiter && (has_room(*state) || state->failed)) {
    complete_later(executor, std::move(*state->room_waiter), state->failed);
    state->room_waiter.reset();
  }
  if (state->failed || (!state->writing && state->queued.empty() && !state->waiting_write)) {
    for (WaitHandler& waiter : state->drain_waiters)
      complete_later(executor, std::move(waiter), state->failed);
    state->drain_waiters.clear();
  }
  send(state);
}

void teardown(beast::role_type role, GatheringStream& stream, beast::error_code& error) {
  // Only the asynchronous close is used on a page's socket; a synchronous one drops the queue.
  beast::teardown(role, stream.next_layer(), error);
}

}  // namespace quorvelin
