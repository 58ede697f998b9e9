#pragma once
// The stream under a WebSocket connection. It passes everything through, except once: when the
// user chose the Sec-WebSocket-Key, the library still checks the server's answer against the key
// it made itself, so this layer holds that answer back, checks its Sec-WebSocket-Accept against
// the key actually sent and, when it matches, writes in the value the library expects.

#include <array>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <boost/system/error_code.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvelin::websocket {

// The upgrade answer's head with its Sec-WebSocket-Accept turned from the value for `sent_key`
// into the value for `library_key`. Any other value, or none, stays as the server sent it.
std::string with_library_accept(std::string head, std::string_view sent_key,
                                std::string_view library_key);

template <class Next>
class UpgradeStream {
 public:
  using executor_type = typename Next::executor_type;
  using next_layer_type = Next;

  template <class... Args>
  explicit UpgradeStream(Args&&... args) : next_(std::forward<Args>(args)...) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  Next& next_layer() noexcept { return next_; }
  const Next& next_layer() const noexcept { return next_; }

  // The next bytes read are the server's answer to an upgrade that carried `sent_key` where the
  // library had put `library_key`.
  void expect_answer_to(std::string sent_key, std::string library_key) {
    keys_.emplace(Keys{std::move(sent_key), std::move(library_key)});
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return next_.async_write_some(buffers, std::forward<Token>(token));
  }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto handler, const Buffers& buffers) {
          if (!keys_ && held_.empty()) {
            next_.async_read_some(buffers, std::move(handler));
            return;
          }
          boost::asio::async_compose<decltype(handler),
                                     void(boost::system::error_code, std::size_t)>(
              HeldRead<Buffers>{*this, buffers}, handler, next_);
        },
        token, buffers);
  }

 private:
  struct Keys {
    std::string sent, library;
  };
  // More than any upgrade answer needs; a longer head goes on unchanged, for the library to refuse.
  static constexpr std::size_t kHeadLimit = 16 * 1024;

  // Gathers the answer's head, then serves it (and whatever came after it) to the reader.
  template <class Buffers>
  struct HeldRead {
    UpgradeStream& stream;
    Buffers buffers;
    enum { starting, reading, serving } state = starting;

    template <class Self>
    void operator()(Self& self, boost::system::error_code error = {}, std::size_t read = 0) {
      switch (state) {
        case starting:
          if (stream.keys_) return read_more(self);
          state = serving;
          boost::asio::post(stream.get_executor(), std::move(self));  // never done inline
          return;
        case reading:
          stream.head_.append(stream.chunk_.data(), read);
          if (error) {
            stream.keys_.reset();
            if (stream.head_.empty()) return self.complete(error, 0);
            stream.held_ = std::exchange(stream.head_, {});
          } else if (stream.head_.find("\r\n\r\n") != std::string::npos) {
            stream.held_ = with_library_accept(std::exchange(stream.head_, {}), stream.keys_->sent,
                                               stream.keys_->library);
            stream.keys_.reset();
          } else if (stream.head_.size() > kHeadLimit) {
            stream.held_ = std::exchange(stream.head_, {});
            stream.keys_.reset();
          } else {
            return read_more(self);
          }
          [[fallthrough]];
        case serving: {
          std::size_t copied = boost::asio::buffer_copy(buffers, boost::asio::buffer(stream.held_));
          stream.held_.erase(0, copied);
          return self.complete({}, copied);
        }
      }
    }

    template <class Self>
    void read_more(Self& self) {
      state = reading;
      stream.next_.async_read_some(boost::asio::buffer(stream.chunk_), std::move(self));
    }
  };

  Next next_;
  std::optional<Keys> keys_;
  std::string head_;  // the answer so far, while it is held back
  std::string held_;  // bytes read from the server and not yet handed on
  std::array<char, 2048> chunk_{};
};

template <class Next>
void teardown(boost::beast::role_type role, UpgradeStream<Next>& stream,
              boost::system::error_code& error) {
  using boost::beast::teardown;
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), error);
}

// The library tears a connection down once it is over: after the closing handshake, or at once
// after a protocol error. Its own teardown waits for the server to let go, which a faulty server
// may never do, and the failed read would report nothing until then. A client may close as soon
// as it has sent its close frame, so the socket is closed here and the teardown is done.
template <class Next, class Handler>
void async_teardown(boost::beast::role_type, UpgradeStream<Next>& stream, Handler&& handler) {
  boost::system::error_code ignored;
  boost::beast::get_lowest_layer(stream).close(ignored);
  boost::asio::post(
      stream.get_executor(),
      boost::beast::bind_handler(std::forward<Handler>(handler), boost::system::error_code{}));
}

}  // namespace quorvelin::websocket
