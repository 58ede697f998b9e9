#include "websocket/connection_task.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>
#include <random>

#include "text/base64.h"
#include "websocket/ws_error.h"
#include "websocket/ws_event.h"

namespace quorvelin::websocket {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

// How long a closing handshake may take, once the end has been reported, before the socket is
// simply closed.
constexpr std::chrono::seconds kClosingGrace{2};

bool is_end_of_stream(const error_code& error) {
  return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

// The library's own verdicts on what the server sent, as against failures of the socket.
bool is_protocol_failure(const error_code& error) {
  return error.category() == make_error_code(beast::websocket::error::closed).category();
}

std::string server_close_reason(const beast::websocket::close_reason& reason) {
  if (reason.code == beast::websocket::close_code::none) return "Closed by server";
  std::string code = std::to_string(static_cast<unsigned>(reason.code));
  if (reason.reason.empty()) return "Closed by server (" + code + ")";
  return "Closed by server (" + code +
         "): " + std::string(reason.reason.data(), reason.reason.size());
}

// RFC 6455 leaves a server 1000-4999, less the codes that never travel in a frame and the
// unassigned 1016-2999; the library lets some others through (5000 and up among them).
bool is_allowed_close_code(unsigned code) {
  if (code < 1000 || code > 4999) return false;
  if (code == 1004 || code == 1005 || code == 1006 || code == 1015) return false;
  return code < 1016 || code > 2999;
}

bool coin_flip() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return generator() & 1;
}

// One finished read, waiting to be looked at.
struct Arrival {
  error_code error;
  bool text = false;
};

template <class Stream>
class Task : public ConnectionTask, public std::enable_shared_from_this<Task<Stream>> {
 public:
  Task(std::unique_ptr<Stream> stream, std::shared_ptr<CommandChannel> channel,
       std::string connection_id, std::shared_ptr<WsConnectionMap> map, EmitPacedEvent emit)
      : stream_(std::move(stream)),
        channel_(std::move(channel)),
        id_(std::move(connection_id)),
        map_(std::move(map)),
        emit_(std::move(emit)),
        closing_timer_(stream_->get_executor()) {}

  std::function<void()> waker() override {
    return [weak = this->weak_from_this(), executor = stream_->get_executor()] {
      asio::post(executor, [weak] {
        if (auto self = weak.lock()) self->serve();
      });
    };
  }

  void start() override {
    // The stream calls this from inside a pending read, which keeps the task alive.
    stream_->control_callback([this](beast::websocket::frame_type kind, beast::string_view) {
      if (kind == beast::websocket::frame_type::close) on_close_frame();
    });
    read_next();
    serve();
  }

 private:
  // A read is pending while the connection is open and the pages keep up with its events, so
  // pings are answered even while a message is being written.
  void read_next() {
    reading_ = true;
    stream_->async_read(buffer_, [self = this->shared_from_this()](error_code error, std::size_t) {
      self->reading_ = false;
      if (self->ended_) return self->close_socket();  // the closing handshake is over
      self->arrival_ = Arrival{error, self->stream_->got_text()};
      self->serve();
    });
  }

  // The end is reported as the server's close frame arrives, not once the library has answered
  // it and the server has let the connection go, which it may never do.
  void on_close_frame() {
    if (ended_) return;
    const auto& reason = stream_->reason();
    if (reason.code != beast::websocket::close_code::none && !is_allowed_close_code(reason.code))
      return;  // the read ends with a protocol error, reported as such
    close_within_grace();
    // A message being written went out before the server closed: its "sent" comes first.
    if (writing_)
      closed_by_server_ = server_close_reason(reason);
    else
      finish(server_close_reason(reason), false);
  }

  // Reading goes on once the pages have caught up with this connection's events.
  void resume_reading() {
    asio::post(stream_->get_executor(), [self = this->shared_from_this()] {
      if (!self->ended_) self->read_next();
    });
  }

  // Takes the next thing to do: an arrival or a command, chosen at random when both wait.
  void serve() {
    while (!ended_ && !writing_) {
      if (!command_) command_ = channel_->try_receive();
      if (!arrival_ && !command_) return;
      if (arrival_ && (!command_ || coin_flip()))
        take_arrival();
      else
        take_command();
    }
  }

  void take_arrival() {
    Arrival arrival = *std::exchange(arrival_, std::nullopt);
    if (arrival.error == beast::websocket::error::closed)
      arrival.error = beast::websocket::error::bad_close_code;  // an allowed one ended it already
    if (is_end_of_stream(arrival.error)) return finish("Connection lost");
    if (arrival.error) {
      emit_ws_event(emit_, id_, kind::kError, describe_error(arrival.error));
      return finish("Connection lost");
    }
    std::string payload = beast::buffers_to_string(buffer_.data());
    buffer_.clear();
    // While it holds, nothing else may keep the task: the resume does, until the pages have
    // caught up or gone.
    auto resume = [self = this->shared_from_this()] { self->resume_reading(); };
    bool go_on =
        arrival.text
            ? emit_ws_event(emit_, id_, kind::kMessage, std::move(payload), resume)
            : emit_ws_event(emit_, id_, kind::kBinary, text::base64_encode(payload), resume);
    if (go_on) read_next();
  }

  void take_command() {
    WsCommand command = *std::exchange(command_, std::nullopt);
    if (std::holds_alternative<Close>(command)) return close_by_client();
    writing_ = true;
    outgoing_ = std::move(std::get<Send>(command).text);
    stream_->text(true);
    stream_->async_write(
        asio::buffer(outgoing_), [self = this->shared_from_this()](error_code error, std::size_t) {
          self->writing_ = false;
          if (!error)
            emit_ws_event(self->emit_, self->id_, kind::kSent, std::move(self->outgoing_));
          if (self->closed_by_server_)
            return self->finish(*std::exchange(self->closed_by_server_, std::nullopt), false);
          if (error) return self->on_write_failed(error);
          self->serve();
        });
  }

  // A read that failed on a protocol error closes the stream under a waiting write: the read's
  // error says why the connection ended, and it is on its way if it has not arrived.
  void on_write_failed(error_code error) {
    if (arrival_ && is_protocol_failure(arrival_->error)) return take_arrival();
    if (error == beast::websocket::error::closed && reading_) return;
    finish("Send failed: " + describe_error(error));
  }

  // Sends a close frame without code or reason and ends without waiting for the answer; the
  // closing handshake finishes (or is cut short) after the end has been reported.
  void close_by_client() {
    stream_->async_close(beast::websocket::close_reason{},
                         [self = this->shared_from_this()](error_code) { self->close_socket(); });
    close_within_grace();
    finish("Closed by client", false);
  }

  void close_within_grace() {
    closing_timer_.expires_after(kClosingGrace);
    closing_timer_.async_wait([self = this->shared_from_this()](error_code error) {
      if (!error) self->close_socket();
    });
  }

  void close_socket() {
    closing_timer_.cancel();
    error_code ignored;
    beast::get_lowest_layer(*stream_).close(ignored);
  }

  void finish(std::string reason, bool close_now = true) {
    ended_ = true;
    // Closed and unregistered first, so that a send from the moment the page learns of the end
    // is refused as "Not connected" rather than silently lost.
    channel_->close();
    map_->remove_if_same(id_, channel_);
    emit_ws_event(emit_, id_, kind::kClose, std::move(reason));
    if (close_now) close_socket();
  }

  std::unique_ptr<Stream> stream_;
  std::shared_ptr<CommandChannel> channel_;
  std::string id_;
  std::shared_ptr<WsConnectionMap> map_;
  const EmitPacedEvent emit_;
  asio::steady_timer closing_timer_;
  beast::flat_buffer buffer_;
  std::optional<Arrival> arrival_;
  std::optional<WsCommand> command_;
  std::string outgoing_;
  std::optional<std::string> closed_by_server_;  // while a write was still going
  bool writing_ = false;
  bool reading_ = false;
  bool ended_ = false;
};

}  // namespace

std::shared_ptr<ConnectionTask> make_connection_task(OpenStream stream,
                                                     std::shared_ptr<CommandChannel> channel,
                                                     std::string connection_id,
                                                     std::shared_ptr<WsConnectionMap> map,
                                                     EmitPacedEvent emit) {
  return std::visit(
      [&](auto& open) -> std::shared_ptr<ConnectionTask> {
        using Stream = typename std::decay_t<decltype(open)>::element_type;
        return std::make_shared<Task<Stream>>(std::move(open), std::move(channel),
                                              std::move(connection_id), std::move(map), emit);
      },
      stream);
}

}  // namespace quorvelin::websocket
