#pragma once
// The one read a client connection has outstanding from the start of an exchange to the first
// bytes of the client's next request. While the request is with the server, a client that goes
// away (or fails) closes the server connection at once, so that the exchange ends rather than
// waiting for an answer that may never come; what the client sends meanwhile (its next request)
// goes to the connection's buffer. The same read then waits for the next request, so an exchange
// costs no read of its own for the watch and no cancellation.

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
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
  void exchange_begins() {
    state_->exchanging = true;
    if (!state_->reading && !state_->error) state_->read();
  }
  void exchange_ended() { state_->exchanging = false; }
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
    if (!state_->reading) co_return;
    state_->exchanging = false;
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
          gone = true;
          if (connection.upstream) close_lowest(connection.upstream->tcp);
        }
      } else if (exchanging && buffer.size() < kRequestHeaderLimit) {
        read();
        return;
      }
      if (!waiter) return;
      auto resume = std::move(*waiter);
      waiter.reset();
      std::move(resume)();
    }

    ClientConnection& connection;
    ClientStream& client;
    beast::flat_buffer& buffer;
    bool reading = false;
    bool exchanging = false;
    bool gone = false;
    beast::error_code error;
    std::optional<asio::any_completion_handler<void()>> waiter;
  };

  // Until the outstanding read completes.
  awaitable<> wait() {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [state = state_](auto handler) { state->waiter.emplace(std::move(handler)); },
        asio::use_awaitable);
  }

  std::shared_ptr<State> state_;
};

}  // namespace quorvelin::proxy
