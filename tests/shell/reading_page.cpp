/*
 * Connects a websocket client to the page socket, shows the secret and then reads on a background
 * thread. The handshake runs synchronously in the constructor, and the thread starts only if the
 * back end answers that the page is ready. From then on the socket, its timer and the outgoing
 * queue belong to that thread, which other threads reach by posting to its io_context. Frames, the
 * byte count and the closed flag pass back under the page's mutex, with a condition variable that
 * wakes the waiting callers.
 */
#include "reading_page.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

namespace quorvelin::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class ReadingPage::Socket {
 public:
  Socket(ReadingPage& page, std::chrono::microseconds pause)
      : page_(page), ws_(io_), pause_timer_(io_), pause_(pause) {}

  bool open(int port, const std::string& secret) {
    beast::error_code error;
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::address_v4::loopback(), port),
                                         error);
    if (!error) ws_.handshake("127.0.0.1:" + std::to_string(port), "/ipc", error);
    if (error) return false;
    ws_.text(true);
    ws_.read_message_max(0);  // a browser takes answers of any size
    ws_.write(asio::buffer(R"({"token":")" + secret + R"("})"), error);
    beast::flat_buffer first;
    if (!error) ws_.read(first, error);
    return !error && beast::buffers_to_string(first.data()) == R"({"ready":true})";
  }

  // The first read gives the io_context work before run() starts; run() returns once no read,
  // write, pause or posted task is left.
  void run() {
    read();
    io_.run();
  }

  void send(std::string frame) {
    asio::post(io_, [this, frame = std::move(frame)]() mutable {
      outgoing_.push_back(std::move(frame));
      // A size of 1 means no write is in flight. If B is queued while A is being written, the size
      // is 2 and nothing starts here; A's completion pops it and writes B, since the stream allows
      // one write at a time.
      if (outgoing_.size() == 1) write();
    });
  }

  void stop() {
    asio::post(io_, [this] {
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      // During a pause no read is pending to notice the closed socket, so without this the thread
      // would run on until the timer expired.
      pause_timer_.cancel();
    });
  }

 private:
  void read() {
    ws_.async_read(buffer_, [this](beast::error_code error, std::size_t size) {
      if (error) {
        std::lock_guard lock(page_.mutex_);
        page_.closed_ = true;
        page_.changed_.notify_all();
        return;
      }
      {
        std::lock_guard lock(page_.mutex_);
        page_.frames_.push_back(beast::buffers_to_string(buffer_.data()));
        page_.bytes_ += size;
        page_.changed_.notify_all();
      }
      buffer_.consume(buffer_.size());
      if (pause_.count() == 0) return read();
      // The next read waits for the timer, so unread data piles up on the sender's side of the
      // connection.
      pause_timer_.expires_after(pause_);
      pause_timer_.async_wait([this](beast::error_code waited) {
        if (!waited) read();
      });
    });
  }

  void write() {
    // The buffer only points at the string, which therefore stays at the front of the deque until
    // the write completes; push_back on a deque does not move it.
    ws_.async_write(asio::buffer(outgoing_.front()), [this](beast::error_code error, std::size_t) {
      outgoing_.pop_front();
      if (!error && !outgoing_.empty()) write();
    });
  }

  ReadingPage& page_;
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer pause_timer_;
  std::chrono::microseconds pause_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outgoing_;
};

ReadingPage::ReadingPage(int port, const std::string& secret,
                         std::chrono::microseconds pause_per_frame)
    : socket_(std::make_unique<Socket>(*this, pause_per_frame)) {
  admitted_ = socket_->open(port, secret);
  if (admitted_) thread_ = std::thread([this] { socket_->run(); });
}

ReadingPage::~ReadingPage() {
  // A page that was not admitted has no thread, so there is nothing to stop or join.
  if (!thread_.joinable()) return;
  socket_->stop();
  thread_.join();
}

void ReadingPage::send(std::string frame) {
  socket_->send(std::move(frame));
}

int ReadingPage::call(const std::string& command, const Json& args) {
  int id;
  {
    std::lock_guard lock(mutex_);
    // Ids start at 1001, and the lock keeps them distinct when several threads call at once.
    id = ++next_id_;
  }
  send(Json{{"id", id}, {"cmd", command}, {"args", args}}.dump());
  return id;
}

std::uint64_t ReadingPage::listen(const std::string& event) {
  int id = call("plugin:event|listen",
                {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  auto listened = answer(id, std::chrono::seconds(10));
  // 0 stands for no answer within ten seconds as well as for an answer without `ok`.
  return listened ? listened->value("ok", std::uint64_t{0}) : 0;
}

bool ReadingPage::wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                             std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A closed socket ends the wait early, so `done` is asked again to tell success from closure. It
  // runs under the page's mutex and must not call visit(), bytes_read() or closed(), which take
  // the same lock.
  return changed_.wait_for(lock, timeout, [&] { return done(frames_) || closed_; }) &&
         done(frames_);
}

std::optional<Json> ReadingPage::answer(int id, std::chrono::milliseconds timeout) {
  // The comma ends the number: the prefix for id 100 does not match a frame that begins with id
  // 1001. Only frames with `id` as their first member and no spaces before the comma are found.
  const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
  std::optional<Json> found;
  std::size_t looked_at = 0;  // each frame once, however often the page wakes this
  wait_until(
      [&](const std::vector<std::string>& frames) {
        for (; looked_at < frames.size() && !found; ++looked_at)
          if (frames[looked_at].starts_with(prefix)) found = Json::parse(frames[looked_at]);
        return found.has_value();
      },
      timeout);
  return found;
}

void ReadingPage::visit(const std::function<void(const std::vector<std::string>&)>& visit) const {
  std::lock_guard lock(mutex_);
  visit(frames_);
}

std::size_t ReadingPage::bytes_read() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

bool ReadingPage::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// Unlike answer(), this does not wait or stop at the first match, so a call answered twice yields
// two entries.
std::vector<Json> answers_with_id(const std::vector<std::string>& frames, int id) {
  const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
  std::vector<Json> found;
  for (const std::string& frame : frames)
    if (frame.starts_with(prefix)) found.push_back(Json::parse(frame));
  return found;
}

}  // namespace quorvelin::testing
