/*
 * Runs each accepted connection through a TLS handshake and then a single loop that sends what
 * nghttp2 has queued, reads what the client sent and releases body pieces whose time has come. The
 * nghttp2 callbacks gather a request per stream; when the client ends it, the handler is called
 * and its response submitted. Body bytes move from a stream's waiting queue to its ready buffer,
 * from which nghttp2 pulls them. Streams belong to their connection's loop alone, while the list
 * of received requests is shared between connections and guarded by a mutex.
 */
#include "h2_test_server.h"

#include <fcntl.h>
#include <nghttp2/nghttp2.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>

namespace quorvelin::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Stream {
  ReceivedRequest request;
  std::deque<std::string> waiting;  // pieces not yet due
  Clock::time_point next_due;
  std::chrono::milliseconds pause{0};
  std::string ready;  // due bytes not yet taken by the session
  bool responded = false;
};

// Holds pointers into both strings and copies nothing, so they must stay alive until
// nghttp2_submit_response has taken its own copies. That rules out passing temporaries.
nghttp2_nv field(const std::string& name, const std::string& value) {
  return {reinterpret_cast<uint8_t*>(const_cast<char*>(name.data())),
          reinterpret_cast<uint8_t*>(const_cast<char*>(value.data())), name.size(), value.size(),
          NGHTTP2_NV_FLAG_NONE};
}

}  // namespace

class H2TestServer::Connection {
 public:
  Connection(H2TestServer& server, int fd) : server_(server), fd_(fd) {}
  // Either pointer may still be null if the handshake failed. SSL_set_fd does not hand over the
  // descriptor, so fd_ stays open here.
  ~Connection() {
    if (session_) nghttp2_session_del(session_);
    if (ssl_) SSL_free(ssl_);
  }

  void run() {
    if (!handshake()) return;
    nghttp2_session_callbacks* callbacks;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, on_begin_headers);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, on_data);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, on_frame);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, on_close);
    nghttp2_session_server_new(&session_, callbacks, this);
    // The session has its own copy of the callbacks by now, so the table can go.
    nghttp2_session_callbacks_del(callbacks);
    nghttp2_settings_entry settings{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 100};
    // This only queues the frame; the first send_pending() in the loop puts it on the wire.
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, &settings, 1);

    while (!server_.server_.stopping()) {
      if (!send_pending()) return;
      if (!nghttp2_session_want_read(session_) && !nghttp2_session_want_write(session_)) return;
      pollfd ready{fd_, POLLIN, 0};
      // Bytes that OpenSSL has already decrypted no longer make the socket readable, so poll alone
      // could leave them lying. The 10 ms timeout keeps the loop turning for due pieces and for
      // the stop flag.
      if (SSL_pending(ssl_) > 0 || ::poll(&ready, 1, 10) > 0)
        if (!receive()) return;
      release_due_pieces();
    }
  }

 private:
  bool handshake() {
    ssl_ = SSL_new(server_.tls_);
    SSL_set_fd(ssl_, fd_);
    // The socket is still blocking here, so one call completes the handshake. It is made
    // non-blocking only afterwards, because the read and write loops rely on that.
    if (SSL_accept(ssl_) != 1) return false;
    const unsigned char* protocol = nullptr;
    unsigned length = 0;
    SSL_get0_alpn_selected(ssl_, &protocol, &length);
    if (length != 2 || std::memcmp(protocol, "h2", 2) != 0) return false;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  bool receive() {
    char buffer[16384];
    int got = SSL_read(ssl_, buffer, sizeof buffer);
    if (got <= 0) {
      int error = SSL_get_error(ssl_, got);
      // No complete TLS record yet is no reason to drop the connection; any other result, such as
      // the peer closing, ends run().
      return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }
    return nghttp2_session_mem_recv(session_, reinterpret_cast<uint8_t*>(buffer), size_t(got)) >= 0;
  }

  bool write_all(const uint8_t* data, size_t size) {
    while (size > 0) {
      // After a would-block result OpenSSL expects the same data again, which holds because `data`
      // and `size` move only on success.
      int sent = SSL_write(ssl_, data, int(size));
      if (sent > 0) {
        data += sent;
        size -= size_t(sent);
        continue;
      }
      int error = SSL_get_error(ssl_, sent);
      if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, 10);
    }
    return true;
  }

  bool send_pending() {
    const uint8_t* data;
    ssize_t size;
    // The memory behind `data` is valid only until the next call, so each block is written out in
    // full first. Zero means nothing is left to send, a negative size is an error.
    while ((size = nghttp2_session_mem_send(session_, &data)) > 0)
      if (!write_all(data, size_t(size))) return false;
    return size == 0;
  }

  void release_due_pieces() {
    auto now = Clock::now();
    for (auto& [id, stream] : streams_) {
      if (!stream.responded || stream.waiting.empty() || now < stream.next_due) continue;
      stream.ready += stream.waiting.front();
      stream.waiting.pop_front();
      // Counted from now and not from the previous due time, so a late pass never sends two pieces
      // of a stream closer together than `pause`.
      stream.next_due = now + stream.pause;
      // Once read_body has deferred, nghttp2 does not ask for that stream again until it is
      // resumed. For a stream that is not deferred the call has no effect.
      nghttp2_session_resume_data(session_, id);
    }
  }

  void respond(int32_t id, Stream& stream) {
    {
      std::lock_guard lock(server_.mutex_);
      server_.requests_.push_back(stream.request);
    }
    // Called outside the lock, so a handler may itself call requests(), and its own request is
    // already listed.
    H2Response response = server_.handler_(stream.request);
    stream.waiting.assign(response.pieces.begin(), response.pieces.end());
    stream.pause = response.pause;
    // Due at once, so the release at the end of this method sends the first piece without a pause.
    stream.next_due = Clock::now();
    stream.responded = true;
    static const std::string kStatus = ":status";
    std::string status = std::to_string(response.status);
    std::vector<nghttp2_nv> fields = {field(kStatus, status)};
    for (const auto& [name, value] : response.headers) fields.push_back(field(name, value));
    // A body source is given even when there are no pieces; read_body then ends the stream
    // straight away with no data.
    nghttp2_data_provider body{};
    body.read_callback = read_body;
    nghttp2_submit_response(session_, id, fields.data(), fields.size(), &body);
    release_due_pieces();
  }

  static ssize_t read_body(nghttp2_session*, int32_t id, uint8_t* buffer, size_t length,
                           uint32_t* flags, nghttp2_data_source*, void* user) {
    auto& self = *static_cast<Connection*>(user);
    auto& stream = self.streams_.at(id);
    if (stream.ready.empty()) {
      // Nothing is due yet but more will come, so the stream is parked, not ended.
      if (!stream.waiting.empty()) return NGHTTP2_ERR_DEFERRED;
      *flags |= NGHTTP2_DATA_FLAG_EOF;
      return 0;
    }
    size_t taken = std::min(length, stream.ready.size());
    std::memcpy(buffer, stream.ready.data(), taken);
    stream.ready.erase(0, taken);
    // The end is flagged together with the last bytes. With 20000 bytes ready and room for 16384,
    // the first call takes 16384 and the next takes 3616 and sets the flag.
    if (stream.ready.empty() && stream.waiting.empty()) *flags |= NGHTTP2_DATA_FLAG_EOF;
    return ssize_t(taken);
  }

  static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user) {
    // The lookup itself creates the entry, so the stream exists before its first header arrives.
    static_cast<Connection*>(user)->streams_[frame->hd.stream_id];
    return 0;
  }

  static int on_header(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name,
                       size_t name_length, const uint8_t* value, size_t value_length, uint8_t,
                       void* user) {
    auto& request = static_cast<Connection*>(user)->streams_[frame->hd.stream_id].request;
    std::string key(reinterpret_cast<const char*>(name), name_length);
    std::string text(reinterpret_cast<const char*>(value), value_length);
    // Other pseudo-headers, such as :scheme and :authority, match no branch and are dropped.
    if (key == ":method")
      request.method = text;
    else if (key == ":path")
      request.target = text;
    else if (!key.starts_with(":"))
      request.headers.emplace_back(key, text);
    return 0;
  }

  static int on_data(nghttp2_session*, uint8_t, int32_t id, const uint8_t* data, size_t length,
                     void* user) {
    static_cast<Connection*>(user)->streams_[id].request.body.append(
        reinterpret_cast<const char*>(data), length);
    return 0;
  }

  static int on_frame(nghttp2_session*, const nghttp2_frame* frame, void* user) {
    auto& self = *static_cast<Connection*>(user);
    // A request without a body ends on its HEADERS frame, one with a body usually on its last DATA
    // frame.
    bool request_ends = (frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
                        (frame->hd.flags & NGHTTP2_FLAG_END_STREAM);
    if (request_ends) {
      auto found = self.streams_.find(frame->hd.stream_id);
      if (found != self.streams_.end() && !found->second.responded)
        self.respond(found->first, found->second);
    }
    return 0;
  }

  static int on_close(nghttp2_session*, int32_t id, uint32_t, void* user) {
    static_cast<Connection*>(user)->streams_.erase(id);
    return 0;
  }

  H2TestServer& server_;
  int fd_;
  SSL* ssl_ = nullptr;
  nghttp2_session* session_ = nullptr;
  std::map<int32_t, Stream> streams_;
};

H2TestServer::H2TestServer(H2Handler handler, SSL_CTX* tls)
    : handler_(std::move(handler)),
      tls_(tls),
      server_([this](int fd) { Connection(*this, fd).run(); }) {}

H2TestServer::~H2TestServer() {
  // Stopped while the handler, the mutex and the request list that the connections use still
  // exist.
  server_.stop();
}

std::string H2TestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(server_.port()) + std::string(path);
}

std::vector<ReceivedRequest> H2TestServer::requests() const {
  // Returns a copy made under the lock, so the caller can read it while connections go on adding
  // requests.
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace quorvelin::testing
