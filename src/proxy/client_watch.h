#pragma once
// The one read a client connection has outstanding from the start of an exchange to the first
// bytes of the client's next request. While the request is with the server, a client that goes
// away (or fails) closes the server connection at once, so that the exchange ends rather than
// waiting for an answer that may never come; what the client sends meanwhile (its next request)
// goes to the connection's buffer. The same read then waits for the next request, so an exchange
// costs no read of its own for the watch and no cancellation.
//
// An end of the client's sending side alone is no sign that it went away: a plain HTTP/1.1 client
// may half-close after its request and still read the answer. Such a client is asked, once the
// server keeps it waiting a moment, with an interim "100 Continue" (which every HTTP/1.1 client
// reads past): one that went away answers that with a reset, which counts as gone.

#include <sys/socket.h>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "proxy/engine.h"
#include "proxy/forwarding.h"
#include "proxy/relay.h"
#include "proxy/upstream.h"

namespace quorvelin::proxy {

template <class ClientStream>
class ClientWatch {
 public:
  ClientWatch(ClientConnection& connection, ClientStream& client, beast::flat_buffer& buffer)
      : state_(std::make_shared<State>(connection, client, buffer)) {}
  ClientWatch(const ClientWatch&) = delete;
  ClientWatch& operator=(const ClientWatch&) = delete;

  // From here until exchange_ended(), a client that goes away closes the server connection.
  // `takes_interim`: the client reads interim answers (it speaks HTTP/1.1).
  void exchange_begins(bool takes_interim) {
    state_->exchanging = true;
    state_->answering = false;
    state_->takes_interim = takes_interim;
    if (!state_->reading && !state_->error) state_->read();
  }
  // The client's answer begins: nothing else may be written to it until the exchange ends.
  void answer_begins() { state_->answering = true; }
  void exchange_ended() {
    state_->exchanging = false;
    state_->end_asking();
  }
  // Whether the client went away during the exchange.
  bool gone() const { return state_->gone; }

  // Waits until the buffer holds bytes of the next request (at once when it does), or the client
  // has ended; the read's error, if any.
  awaitable<beast::error_code> next_bytes() {
    State& state = *state_;
    if (!state.reading) {
      if (state.error || state.buffer.size() > 0) co_return state.error;
      state.read();
    }
    co_await wait();
    co_return state.error;
  }

  // Ends a read still outstanding; it must be over before the stream or the buffer is used
  // otherwise, or goes.
  awaitable<> settle() {
    state_->exchanging = false;
    state_->end_asking();
    if (!state_->reading) co_return;
    beast::error_code ignored;
    beast::get_lowest_layer(state_->client).socket().cancel(ignored);
    co_await wait();
    // What the cancelled read met (its cancellation, or an end the next read meets again) is not
    // kept.
    state_->error = {};
  }

 private:
  struct State;

  // Owns the state while the read is outstanding. Destroyed without being called (its loop shut
  // down), it lets go of a coroutine waiting for it, which would otherwise keep itself.
  struct ReadDone {
    explicit ReadDone(std::shared_ptr<State> s) : state(std::move(s)) {}
    ReadDone(ReadDone&&) noexcept = default;
    ~ReadDone() {
      if (!state || !state->waiter) return;
      auto waiter = std::move(*state->waiter);
      state->waiter.reset();
    }
    void operator()(beast::error_code error, std::size_t n) {
      // Held until the call is over: the coroutine it resumes may let go of the watch.
      std::shared_ptr<State> done = std::move(state);
      done->on_read(error, n);
    }
    std::shared_ptr<State> state;
  };

  struct State : std::enable_shared_from_this<State> {
    State(ClientConnection& c, ClientStream& s, beast::flat_buffer& b)
        : connection(c), client(s), buffer(b) {}

    void read() {
      reading = true;
      client.async_read_some(buffer.prepare(4096), ReadDone(this->shared_from_this()));
    }

    void on_read(beast::error_code read_error, std::size_t n) {
      reading = false;
      buffer.commit(n);
      if (read_error) {
        error = read_error;
        if (exchanging) {
          if (read_error == asio::error::eof && may_ask())
            ask_later();
          else
            lose_client();
        }
      } else if (exchanging && buffer.size() < kRequestHeaderLimit) {
        read();
        return;
      }
      resume_waiter();
    }

    void resume_waiter() {
      if (!waiter) return;
      auto resume = std::move(*waiter);
      waiter.reset();
      std::move(resume)();
    }

    void lose_client() {
      gone = true;
      if (connection.upstream) close_lowest(connection.upstream->tcp);
    }

    bool may_ask() const { return !is_tls_stream<ClientStream> && takes_interim; }

    void ask_later() {
      asking.emplace(client.get_executor());
      asking->expires_after(kAskingDelay);
      asking->async_wait([state = this->shared_from_this()](beast::error_code wait_error) {
        if (wait_error != asio::error::operation_aborted) state->ask();
      });
    }

    // Whether the client still reads: a reset answers the interim answer sent to one that left.
    // The wait for it is the connection's outstanding read until the exchange ends.
    void ask() {
      // The timer may have fired before its cancellation, with the stream gone meanwhile.
      if (!asking || !exchanging || answering) return;
      asking.reset();
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      auto& socket = beast::get_lowest_layer(client).socket();
      ssize_t sent = ::send(socket.native_handle(), kContinue.data(), kContinue.size(),
                            MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return lose_client();
      reading = true;
      waiting_for_reset = true;
      socket.async_wait(tcp::socket::wait_error,
                        [state = this->shared_from_this()](beast::error_code wait_error) {
                          state->on_reset(wait_error);
                        });
    }

    void on_reset(beast::error_code wait_error) {
      reading = false;
      waiting_for_reset = false;
      if (wait_error != asio::error::operation_aborted && exchanging) lose_client();
      resume_waiter();
    }

    // Neither asks nor waits for an answer any more; a wait for a reset ends soon after.
    void end_asking() {
      asking.reset();
      if (!waiting_for_reset) return;
      beast::error_code ignored;
      beast::get_lowest_layer(client).socket().cancel(ignored);
    }

    ClientConnection& connection;
    ClientStream& client;
    beast::flat_buffer& buffer;
    bool reading = false;
    bool exchanging = false;
    bool answering = false;
    bool takes_interim = false;
    bool gone = false;
    // Set once the client ended its sending side during the exchange and the server keeps it
    // waiting; gone when the moment has passed.
    std::optional<asio::steady_timer> asking;
    bool waiting_for_reset = false;
    beast::error_code error;
    std::optional<asio::any_completion_handler<void()>> waiter;
  };

  // Until the outstanding read completes.
  awaitable<> wait() {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [state = state_](auto handler) { state->waiter.emplace(std::move(handler)); },
        asio::use_awaitable);
  }

  // How long a client that half-closed waits for its answer before it is asked whether it
  // still reads: a server that answers at once spares it the interim answer.
  static constexpr auto kAskingDelay = std::chrono::milliseconds(200);

  std::shared_ptr<State> state_;
};

}  // namespace quorvelin::proxy
