/*
 * Reads one HTTP/1.1 request per connection, records it and lets the test's handler answer with
 * raw bytes. LoopbackServer calls serve on a separate thread for each connection; serve does the
 * TLS handshake if a context was given, then parses the head and reads the body. The recorded
 * requests are shared between these threads and the test, under mutex_. The descriptor stays
 * LoopbackServer's to close.
 */
#include "test_server.h"

#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace quorvelin::testing {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char above 127 may be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (lower(key) == lower(name)) return value;
  return {};
}

bool ReceivedRequest::has_header(std::string_view name) const {
  for (const auto& entry : headers)
    if (lower(entry.first) == lower(name)) return true;
  return false;
}

std::string http_chunk(std::string_view bytes) {
  char size[16];
  // Five bytes "hello" give "5", CRLF, "hello", CRLF, and 26 bytes start with "1a". Empty input
  // gives the zero-size chunk that ends a chunked body.
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + std::string(bytes) + "\r\n";
}

std::string http_response(int status,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Whatever\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

// Lives on serve's stack, so a handler must not keep the reference after it returns.
class TestServer::Connection : public ServerConnection {
 public:
  Connection(LoopbackServer& server, int fd, SSL* ssl) : server_(server), fd_(fd), ssl_(ssl) {}

  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      long sent = ssl_ ? SSL_write(ssl_, bytes.data(), int(bytes.size()))
                       : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      // A failed send drops the remaining bytes without telling the handler. MSG_NOSIGNAL turns a
      // vanished peer into such a failure on plain sockets, where SIGPIPE would end the test
      // program.
      if (sent <= 0) return;
      bytes.remove_prefix(std::size_t(sent));
    }
  }
  void wait_until_stopped() override { server_.wait_until_stopped(); }
  void abort() override {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::shutdown(fd_, SHUT_RDWR);
  }
  long read(char* buffer, int size) {
    return ssl_ ? SSL_read(ssl_, buffer, size) : ::recv(fd_, buffer, std::size_t(size), 0);
  }

 private:
  LoopbackServer& server_;
  int fd_;
  SSL* ssl_;
};

TestServer::TestServer(Handler handler, SSL_CTX* tls)
    : handler_(std::move(handler)), tls_(tls), server_([this](int fd) { serve(fd); }) {}

TestServer::~TestServer() {
  stop();
}

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) +
         std::string(path);
}

std::vector<ReceivedRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestServer::serve(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    // After a failed handshake nothing is recorded and the handler does not run.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      return;
    }
  }
  Connection connection(server_, fd, ssl);
  std::string data;
  char buffer[16384];
  std::size_t head_end;
  // Searching all the data again finds a terminator split between two reads. If the peer ends
  // early, head_end stays npos and the request is ignored.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    long got = connection.read(buffer, sizeof buffer);
    if (got <= 0) break;
    data.append(buffer, std::size_t(got));
  }
  if (head_end != std::string::npos) {
    ReceivedRequest request;
    request.head = data.substr(0, head_end);
    std::size_t line_end = request.head.find("\r\n");
    std::string line = request.head.substr(0, line_end);
    // The target lies between the first and last space: in "GET /a?b HTTP/1.1" these are at 3 and
    // 8, so it has 8 - 3 - 1 = 4 characters.
    auto first_space = line.find(' '), last_space = line.rfind(' ');
    request.method = line.substr(0, first_space);
    request.target = line.substr(first_space + 1, last_space - first_space - 1);
    // position stays on the CRLF before a header, hence the + 2 below. The last header has no CRLF
    // after it, so next becomes npos and ends the loop.
    std::size_t position = line_end;
    while (position != std::string::npos && position < request.head.size()) {
      std::size_t next = request.head.find("\r\n", position + 2);
      std::string header = request.head.substr(
          position + 2, next == std::string::npos ? std::string::npos : next - position - 2);
      auto colon = header.find(':');
      if (colon != std::string::npos) {
        std::size_t value_start = header.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(header.substr(0, colon), value_start == std::string::npos
                                                                  ? ""
                                                                  : header.substr(value_start));
      }
      position = next;
    }
    request.body = data.substr(head_end + 4);
    // Without a Content-Length, atol of the empty string gives 0, and the body is whatever arrived
    // along with the head.
    std::size_t wanted = std::size_t(std::atol(request.header("content-length").c_str()));
    while (request.body.size() < wanted) {
      long got = connection.read(buffer, sizeof buffer);
      if (got <= 0) break;
      request.body.append(buffer, std::size_t(got));
    }
    {
      // Recorded before the handler runs, so a test that has its response also finds the request.
      // The lock is released first, as a handler may block until the server stops.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    handler_(request, connection);
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
}

}  // namespace quorvelin::testing
