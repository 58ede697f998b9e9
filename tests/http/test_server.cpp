/*
 * One thread accepts connections and gives each its own thread, which reads a single request,
 * records it and lets the test's handler write the answer. The threads share the request list and
 * the open sockets under one mutex. Stopping sets a flag, shuts down the open sockets and wakes
 * waiting handlers before it joins the threads, because a thread still blocked in a read or a wait
 * would never finish.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quorvelin::testing {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char above 127 may be.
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

std::string http_response(int status,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Whatever\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  // The length is added here, so callers must not pass their own. The connection closes because
  // serve() handles one request on each.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

// Borrows the socket and TLS session; serve() releases both after the handler returns.
class TestServer::Connection : public ServerConnection {
 public:
  Connection(TestServer& server, int fd, SSL* ssl) : server_(server), fd_(fd), ssl_(ssl) {}

  void write(std::string_view bytes) override {
    // A send may take only part of the bytes. A failed one ends the write quietly, as a client
    // that cancels hangs up mid-answer.
    while (!bytes.empty()) {
      long sent = ssl_ ? SSL_write(ssl_, bytes.data(), int(bytes.size()))
                       : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(std::size_t(sent));
    }
  }
  void wait_until_stopped() override {
    std::unique_lock lock(server_.mutex_);
    server_.stopped_.wait(lock, [&] { return server_.stopping_.load(); });
  }
  void abort() override {
    // With zero linger time, the later close() in serve() drops unsent data and resets the
    // connection.
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::shutdown(fd_, SHUT_RDWR);
  }
  long read(char* buffer, int size) {
    return ssl_ ? SSL_read(ssl_, buffer, size) : ::recv(fd_, buffer, std::size_t(size), 0);
  }

 private:
  TestServer& server_;
  int fd_;
  SSL* ssl_;
};

int listen_on_loopback(std::uint16_t& port) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 128);
  socklen_t length = sizeof address;
  // The address was bound with port 0, so the chosen port has to be read back.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

TestServer::TestServer(Handler handler, SSL_CTX* tls)
    : handler_(std::move(handler)), tls_(tls), listener_(listen_on_loopback(port_)) {
  // Started in the body, when all members the thread uses exist.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  stop();
}

void TestServer::stop() {
  // Lets the destructor follow an explicit stop() without joining twice.
  if (stopping_.exchange(true)) return;
  {
    // Taking the mutex also prevents a lost wake-up: a handler that saw the flag unset holds it
    // until it is really waiting.
    std::lock_guard lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  // The acceptor goes first, as it alone adds to threads_. The mutex is free by now, since serve()
  // needs it to finish.
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
  ::close(listener_);
}

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

std::vector<ReceivedRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestServer::accept_loop() {
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    // Wakes every 50 ms to look at the stop flag; accept() alone could block forever.
    if (::poll(&ready, 1, 50) <= 0) continue;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    open_fds_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void TestServer::serve(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  Connection connection(*this, fd, ssl);
  std::string data;
  char buffer[16384];
  std::size_t head_end;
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
    auto first_space = line.find(' '), last_space = line.rfind(' ');
    request.method = line.substr(0, first_space);
    // For "POST /p? HTTP/1.1" the spaces are at 4 and 8, so three characters from 5 give "/p?".
    request.target = line.substr(first_space + 1, last_space - first_space - 1);
    std::size_t position = line_end;
    // position rests on the line break before the next header, hence the +2.
    while (position != std::string::npos && position < request.head.size()) {
      std::size_t next = request.head.find("\r\n", position + 2);
      std::string header = request.head.substr(
          position + 2, next == std::string::npos ? std::string::npos : next - position - 2);
      auto colon = header.find(':');
      if (colon != std::string::npos) {
        // A header with nothing after the colon gives npos, on which substr would throw.
        std::size_t value_start = header.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(header.substr(0, colon), value_start == std::string::npos
                                                                  ? ""
                                                                  : header.substr(value_start));
      }
      position = next;
    }
    // The read that completed the head may have brought body bytes along. Without a
    // Content-Length, wanted is 0 and nothing more is read.
    request.body = data.substr(head_end + 4);
    std::size_t wanted = std::size_t(std::atol(request.header("content-length").c_str()));
    while (request.body.size() < wanted) {
      long got = connection.read(buffer, sizeof buffer);
      if (got <= 0) break;
      request.body.append(buffer, std::size_t(got));
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the handler runs, so a test can see a request that is still unanswered.
      requests_.push_back(request);
    }
    handler_(request, connection);
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::shutdown(fd, SHUT_RDWR);
  // The lock lasts until the socket is closed, so stop() cannot shut down a descriptor number that
  // has been reused.
  std::lock_guard lock(mutex_);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  ::close(fd);
}

}  // namespace quorvelin::testing
