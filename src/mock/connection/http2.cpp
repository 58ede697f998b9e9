/*
 * Serves one HTTP/2 connection by passing socket bytes through an nghttp2 server session and
 * answering its requests from the mock pipeline. The read loop feeds received bytes to nghttp2,
 * whose callbacks fill a Stream per request; when the request ends, a separate coroutine runs
 * handle_mock_request and submits the answer. Output goes through one write loop, which flush()
 * starts when none is running. The callbacks run inside nghttp2_session_mem_recv, so new work is
 * posted rather than started there. Handlers refer to a stream by id, because it may close while
 * they wait.
 */
#include <nghttp2/nghttp2.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

#include "mock/arriving_body.h"
#include "mock/connection/connection.h"
#include "mock/pipeline.h"
#include "mock/strings.h"
#include "runtime/use_nothrow.h"
#include "text/ascii.h"

namespace quorvelin::mock {

namespace asio = boost::asio;

namespace {

constexpr std::uint32_t kMaxConcurrentStreams = 256;

// Lives from on_begin_headers to on_stream_close. read_body works through its raw address, so the
// unique_ptr in streams_ must keep it in place while a response is being sent.
struct Stream {
  MockRequestHead head;
  // Kept apart from head.fields so that dispatch() can join them with "; ". As ordinary fields,
  // a=1 and b=2 would become "a=1, b=2" in build_request_context, which parse_cookies reads as one
  // cookie a with the value "1, b=2".
  std::vector<std::string> cookies;
  ArrivingBody body;  // holds its share of the server's budget
  std::size_t header_bytes = 0;
  BodyBound body_bound;  // known once the head is in
  bool refused = false;  // answered 431, 413 or 503 already
  std::string response_body;
  // Moved in together with response_body, so the share is held at least as long as the bytes wait
  // to be sent.
  std::shared_ptr<BodyBudget::Reservation> response_share;
  std::size_t sent = 0;
};

// Fields that name the connection rather than the message have no place in HTTP/2.
bool is_connection_specific(std::string_view lower_name) {
  // Expects a name already in lower case. content-length is listed because respond() adds its own,
  // computed from the body, and a second one must not go out beside it.
  return lower_name == "connection" || lower_name == "keep-alive" ||
         lower_name == "proxy-connection" || lower_name == "transfer-encoding" ||
         lower_name == "upgrade" || lower_name == "te" || lower_name == "content-length";
}

class Http2Session : public std::enable_shared_from_this<Http2Session> {
 public:
  explicit Http2Session(std::shared_ptr<Connection> connection)
      : connection_(std::move(connection)) {}
  ~Http2Session() {
    if (session_) nghttp2_session_del(session_);
  }

  asio::awaitable<void> run(boost::beast::flat_buffer& buffer) {
    if (!start()) co_return;
    // Bytes already read into the buffer are the start of the client's HTTP/2 data, so nghttp2
    // must get them before anything from the socket.
    if (!receive(buffer.data())) {
      finish();
      co_return;
    }
    std::vector<std::uint8_t> chunk(16384);
    while (!connection_->control.closed()) {
      update_deadline();
      auto [error, read] =
          co_await connection_->socket.async_read_some(asio::buffer(chunk), use_nothrow);
      if (error) break;
      if (!receive(asio::const_buffer(chunk.data(), read))) break;
      // Both are zero once the session has nothing left to do, for example after a GOAWAY and the
      // last open stream.
      if (!nghttp2_session_want_read(session_) && !nghttp2_session_want_write(session_)) break;
    }
    finish();
  }

 private:
  bool start() {
    nghttp2_session_callbacks* callbacks = nullptr;
    if (nghttp2_session_callbacks_new(&callbacks) != 0) return false;
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, on_begin_headers);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, on_data);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, on_frame);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, on_stream_close);
    int created = nghttp2_session_server_new(&session_, callbacks, this);
    // nghttp2 has copied the callbacks into the session by now, so the object is freed whether or
    // not the session was created.
    nghttp2_session_callbacks_del(callbacks);
    if (created != 0) return false;
    nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, kMaxConcurrentStreams}};
    // This only queues the frame; flush() sends it. SETTINGS has to be the first frame a server
    // sends, so it is queued before any input is processed.
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, 1);
    flush();
    return true;
  }

  // False means a fatal session error, after which run() closes the connection. Refusing a single
  // stream still gives true.
  bool receive(asio::const_buffer bytes) {
    if (bytes.size() == 0) return true;
    auto used = nghttp2_session_mem_recv(session_, static_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size());
    // Input can call for output even when no request completes, such as acknowledgements of
    // SETTINGS and PING or window updates.
    flush();
    return used >= 0;
  }

  void finish() { connection_->close(); }

  // Idle or stalled clients lose the connection; one whose requests are being answered never.
  void update_deadline() {
    if (connection_->control.closed()) return;
    if (handling_ > 0 || writing_) {
      connection_->lift_deadline();
      return;
    }
    const ConnectionTimeouts timeouts = connection_timeouts();
    // With no stream open the client is idle; with one open, its request is still arriving. run()
    // calls this before each socket read, so the limit applies to the wait for more bytes, not to
    // the whole request.
    connection_->expire_after(streams_.empty() ? timeouts.idle : timeouts.body);
  }

  void flush() {
    if (writing_ || connection_->control.closed()) return;
    // Set before the task is posted, since flush() may be called several times before it runs. A
    // second loop would overwrite output_ and interleave its writes with those of the first.
    writing_ = true;
    // Posted: nghttp2 may not be asked for output from inside its own callbacks.
    spawn_later(write_loop(shared_from_this()));
  }

  void spawn_later(asio::awaitable<void> task) {
    auto executor = connection_->socket.get_executor();
    // The post keeps the task from starting until the current call, and any nghttp2 callback
    // around it, has returned. An awaitable can only be moved, hence the mutable lambda.
    asio::post(executor, [executor, task = std::move(task)]() mutable {
      asio::co_spawn(executor, std::move(task), asio::detached);
    });
  }

  static asio::awaitable<void> write_loop(std::shared_ptr<Http2Session> self) {
    for (;;) {
      // The buffer belongs to the session, which self keeps alive, so it stays valid while
      // async_write is suspended.
      std::string& out = self->output_;
      out.clear();
      for (;;) {
        const std::uint8_t* data = nullptr;
        auto length = nghttp2_session_mem_send(self->session_, &data);
        if (length < 0) {
          // writing_ stays true here and after a write error, so flush() starts no further loop on
          // this session.
          self->finish();
          co_return;
        }
        if (length == 0) break;
        // The memory behind data is valid only until the next nghttp2_session_mem_send, so it is
        // copied. This also gathers small frames into one write.
        out.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        // Checked after appending, so a batch may run slightly over. Four DATA frames with 16384
        // bytes of payload and a 9-byte header each make 65572 and end the batch.
        if (out.size() >= 65536) break;
      }
      if (out.empty()) break;
      auto [error, written] =
          co_await asio::async_write(self->connection_->socket, asio::buffer(out), use_nothrow);
      if (error) {
        self->finish();
        co_return;
      }
    }
    // Nothing suspends between nghttp2 reporting no more output and this line, so a frame cannot
    // be queued in between and left without a loop to send it.
    self->writing_ = false;
    if (!nghttp2_session_want_read(self->session_) && !nghttp2_session_want_write(self->session_))
      self->finish();
    else
      self->update_deadline();
  }

  // Null once the stream has closed, and for id 0, which stands for the connection itself.
  Stream* stream(std::int32_t id) {
    auto it = streams_.find(id);
    return it == streams_.end() ? nullptr : it->second.get();
  }

  void refuse(std::int32_t id, Stream& stream, std::uint16_t status) {
    MockHttpAnswer answer;
    answer.status = status;
    answer.send_body = false;
    refuse(id, stream, std::move(answer));
  }
  void refuse(std::int32_t id, Stream& stream, MockHttpAnswer answer) {
    // on_header, on_data and dispatch() test this flag, so the rest of the request is dropped and
    // no second answer is submitted for it.
    stream.refused = true;
    respond(id, std::move(answer));
  }

  void dispatch(std::int32_t id, Stream& stream) {
    if (stream.refused) return;
    if (!stream.cookies.empty()) {
      // HTTP/2 may split the Cookie header; its pieces join with "; ".
      std::string joined;
      for (const std::string& piece : stream.cookies) {
        if (!joined.empty()) joined.append("; ");
        joined.append(piece);
      }
      stream.head.fields.emplace_back("cookie", std::move(joined));
    }
    // Counted here rather than in handle(), because the read loop can reach update_deadline()
    // before the posted task runs and would set a deadline on a request already being handled.
    ++handling_;
    BodyBudget::Reservation body_share;
    std::string body = stream.body.take(body_share);
    spawn_later(handle(shared_from_this(), id, std::move(stream.head), std::move(body),
                       std::move(body_share)));
  }

  // Owns the head, body and budget share, so the Stream may close meanwhile. body_share is not
  // read; it sits in the coroutine frame to keep the request's bytes counted until handling ends.
  static asio::awaitable<void> handle(std::shared_ptr<Http2Session> self, std::int32_t id,
                                      MockRequestHead head, std::string body,
                                      [[maybe_unused]] BodyBudget::Reservation body_share) {
    Connection& connection = *self->connection_;
    MockHttpAnswer answer = co_await handle_mock_request(
        head, std::move(body), connection.state, connection.remote_addr, connection.control);
    // Lowered ahead of the early returns below; a count left too high would keep update_deadline()
    // from setting a deadline again.
    --self->handling_;
    if (self->connection_->control.closed()) co_return;
    if (answer.abandon) {
      // An abandoned answer resets just this stream, and the connection's other streams go on.
      nghttp2_submit_rst_stream(self->session_, NGHTTP2_FLAG_NONE, id, NGHTTP2_CANCEL);
      self->flush();
      co_return;
    }
    self->respond(id, std::move(answer));
  }

  void respond(std::int32_t id, MockHttpAnswer answer) {
    Stream* target = stream(id);
    if (!target) return;  // the client reset it meanwhile
    std::string status = std::to_string(answer.status);
    // HTTP/2 requires lower-case field names, so X-Id goes out as x-id.
    std::vector<std::pair<std::string, std::string>> lowered;
    lowered.reserve(answer.headers.size() + 1);
    for (const auto& [name, value] : answer.headers) {
      std::string lower = text::ascii_lower(name);
      if (!is_connection_specific(lower)) lowered.emplace_back(std::move(lower), value);
    }
    // Uses the full body size even when send_body is false: a withheld body of 120 bytes is still
    // announced as 120. It must be read before the body is moved out below.
    if (answer.status != 204 && answer.status != 304)
      lowered.emplace_back("content-length", std::to_string(answer.body.size()));
    // The entries point into status and lowered, which must stay unchanged until
    // nghttp2_submit_response has copied them.
    std::vector<nghttp2_nv> fields;
    fields.reserve(lowered.size() + 1);
    auto field = [](std::string_view name, std::string_view value) {
      return nghttp2_nv{reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data())),
                        reinterpret_cast<std::uint8_t*>(const_cast<char*>(value.data())),
                        name.size(), value.size(), NGHTTP2_NV_FLAG_NONE};
    };
    // Pseudo-header fields have to come before the regular ones.
    fields.push_back(field(":status", status));
    for (const auto& [name, value] : lowered) fields.push_back(field(name, value));

    nghttp2_data_provider provider{};
    const bool with_body = answer.send_body && !answer.body.empty();
    if (with_body) {
      // read_body runs later, from write_loop, when answer is gone, so the bytes move into the
      // stream.
      target->response_body = std::move(answer.body);
      target->response_share = std::move(answer.bodyShare);
      target->sent = 0;
      provider.source.ptr = target;
      provider.read_callback = read_body;
    }
    // Without a provider the response ends with its header block and no DATA frame follows.
    nghttp2_submit_response(session_, id, fields.data(), fields.size(),
                            with_body ? &provider : nullptr);
    flush();
  }

  // Copies the next part of the body and flags the end along with the last bytes. With a body of
  // 40000 bytes and a length of 16384, the calls yield 16384, 16384 and 7232, the last one with
  // EOF.
  static ssize_t read_body(nghttp2_session*, std::int32_t, std::uint8_t* buffer, std::size_t length,
                           std::uint32_t* flags, nghttp2_data_source* source, void*) {
    auto& stream = *static_cast<Stream*>(source->ptr);
    std::size_t count = std::min(length, stream.response_body.size() - stream.sent);
    std::memcpy(buffer, stream.response_body.data() + stream.sent, count);
    stream.sent += count;
    if (stream.sent == stream.response_body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
    return static_cast<ssize_t>(count);
  }

  static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user) {
    auto& self = *static_cast<Http2Session*>(user);
    // Trailers arrive as HEADERS too, but in another category, and must not replace the stream of
    // their request.
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
      auto stream = std::make_unique<Stream>();
      stream->body = ArrivingBody(self.connection_->state->bodyBudget->reserve());
      self.streams_.emplace(frame->hd.stream_id, std::move(stream));
    }
    return 0;
  }

  static int on_header(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name,
                       std::size_t name_length, const std::uint8_t* value, std::size_t value_length,
                       std::uint8_t, void* user) {
    auto& self = *static_cast<Http2Session*>(user);
    Stream* stream = self.stream(frame->hd.stream_id);
    // Returning 0 skips the field; a failure code would make nghttp2_session_mem_recv fail and end
    // the whole connection.
    if (!stream || stream->refused) return 0;
    // The extra 32 bytes per field make many tiny fields reach the limit too: a one-byte name with
    // a one-byte value counts as 34.
    stream->header_bytes += name_length + value_length + 32;
    if (stream->header_bytes > kMaxHeaderBytes) {
      self.refuse(frame->hd.stream_id, *stream, 431);
      return 0;
    }
    std::string_view key(reinterpret_cast<const char*>(name), name_length);
    std::string_view text(reinterpret_cast<const char*>(value), value_length);
    if (key == ":method")
      stream->head.method = text;
    else if (key == ":path")
      stream->head.target = text;
    else if (key == "cookie")
      stream->cookies.emplace_back(text);
    else if (!key.starts_with(':'))
      stream->head.fields.emplace_back(key, text);
    return 0;
  }

  static int on_data(nghttp2_session*, std::uint8_t, std::int32_t id, const std::uint8_t* data,
                     std::size_t length, void* user) {
    auto& self = *static_cast<Http2Session*>(user);
    Stream* stream = self.stream(id);
    if (!stream || stream->refused) return 0;
    // The running total covers bodies sent without a content-length. With a bound of 1000 and 900
    // bytes held, a chunk of 200 is refused before it is stored.
    if (stream->body.size() + length > stream->body_bound.bytes) {
      self.refuse(id, *stream, stream->body_bound.refusal);
      return 0;
    }
    if (!stream->body.append(std::string_view(reinterpret_cast<const char*>(data), length))) {
      self.refuse(id, *stream, 503);
      stream->body.clear();
      return 0;
    }
    return 0;
  }

  // Refused on the length the head announces, before any of the body is taken in.
  void bound_body(std::int32_t id, Stream& stream) {
    if (stream.refused) return;
    stream.body_bound = request_body_bound(*connection_->state, stream.head);
    for (const auto& [name, value] : stream.head.fields) {
      if (name != "content-length") continue;
      std::uint64_t announced = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
      // A number too large for 64 bits counts as over the bound. Text that is not wholly a number
      // is passed over here, and on_data still counts the bytes that arrive.
      if (error == std::errc::result_out_of_range ||
          (error == std::errc() && end == value.data() + value.size() &&
           announced > stream.body_bound.bytes))
        refuse(id, stream, stream.body_bound.refusal);
    }
  }

  static int on_frame(nghttp2_session*, const nghttp2_frame* frame, void* user) {
    auto& self = *static_cast<Http2Session*>(user);
    const bool request_head =
        frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST;
    // The type is tested first because flag bits depend on it: the END_STREAM bit means ACK in
    // SETTINGS and PING.
    const bool ends_stream =
        (frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
        (frame->hd.flags & NGHTTP2_FLAG_END_STREAM);
    Stream* stream = self.stream(frame->hd.stream_id);
    if (!stream) return 0;
    // Comes before dispatch(), since a request without a body ends with this same frame and a
    // refusal must be marked by then.
    if (request_head) self.bound_body(frame->hd.stream_id, *stream);
    if (ends_stream) self.dispatch(frame->hd.stream_id, *stream);
    return 0;
  }

  // May run while a handler is still working on the request; respond() then finds no stream and
  // drops the answer.
  static int on_stream_close(nghttp2_session*, std::int32_t id, std::uint32_t, void* user) {
    // A body that never arrived whole dies with its stream and is never handled.
    static_cast<Http2Session*>(user)->streams_.erase(id);
    return 0;
  }

  std::shared_ptr<Connection> connection_;
  nghttp2_session* session_ = nullptr;
  std::map<std::int32_t, std::unique_ptr<Stream>> streams_;
  bool writing_ = false;
  std::size_t handling_ = 0;  // streams in the pipeline
  std::string output_;
};

}  // namespace

asio::awaitable<void> serve_http2(const std::shared_ptr<Connection>& connection,
                                  boost::beast::flat_buffer& buffer) {
  // Has to be owned by a shared_ptr: flush() and dispatch() call shared_from_this(), and their
  // coroutines may outlive run().
  auto session = std::make_shared<Http2Session>(connection);
  co_await session->run(buffer);
}

}  // namespace quorvelin::mock
