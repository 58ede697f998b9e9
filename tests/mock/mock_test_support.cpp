/*
 * Drives mock servers from the outside and plays the targets they pass requests to. http_call runs
 * one blocking libcurl transfer whose callbacks fill an HttpResult, while RawClient works on a
 * bare socket for half-closes and resets. The upstream classes get their accepted sockets in serve
 * through a LoopbackServer, except SilentUpstream, which just listens. The serve loops read in
 * steps of 20 ms so that they can check a deadline or stopping() in between, and they share
 * counters and recorded requests with the test thread through atomics or a mutex. The /proc
 * readers measure the whole test process, clients and upstreams included.
 */
#include "mock_test_support.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quorvelin::testing {

namespace {

// libcurl calls this once per header line, line end included, and takes a return value other than
// the size it passed as a failure that ends the transfer.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& result = *static_cast<HttpResult*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A new status line starts the map over, so the headers of an interim answer such as 100
  // Continue do not mix with those of the final one.
  if (line.starts_with("HTTP/")) result.headers.clear();
  auto colon = line.find(':');
  if (colon != std::string::npos && !line.starts_with("HTTP/")) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    result.headers.emplace(name, value);
  }
  return size * count;
}

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<HttpResult*>(user)->body.append(data, size * count);
  return size * count;
}

int connect_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads what is there within `timeout`; false on close or error.
bool read_some(int fd, std::string& into, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLIN, 0};
  // An elapsed timeout also gives true, with nothing appended, so callers loop with a deadline or
  // stop check of their own.
  if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return true;
  char chunk[65536];
  ssize_t read = ::recv(fd, chunk, sizeof chunk, 0);
  if (read <= 0) return false;
  into.append(chunk, static_cast<std::size_t>(read));
  return true;
}

}  // namespace

// Names are stored in lower case, so `name` must be too: "Content-Type" finds nothing. A repeated
// header gives one of its values.
std::string HttpResult::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

HttpResult http_call(const HttpCall& call) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const auto& header : call.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // Keeps libcurl from using signals for its timeouts; tests make these calls from several threads
  // at once.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(call.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                   call.http2 ? CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE : CURL_HTTP_VERSION_1_1);
  // A HEAD answer may announce a length but carries no body. NOBODY tells libcurl not to wait for
  // one, which a custom method string would not do.
  if (call.method == "HEAD")
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  else
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  if (call.body) {
    // libcurl keeps this pointer and does not copy the bytes, so the body must live until the
    // transfer is over. The explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
  }
  CURLcode code = curl_easy_perform(curl);
  // On failure status stays 0, while headers and body may still hold what arrived before it.
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &result.http_version);
  } else {
    result.error = curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

std::string base_url(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

HttpResult http_get(const std::string& url, bool http2) {
  HttpCall call;
  call.url = url;
  call.http2 = http2;
  return http_call(call);
}

Json response(const std::string& id, int status, const std::string& body) {
  return Json{{"id", id}, {"status", status}, {"body", body}};
}

Json route(const std::string& id, const std::string& method, const std::string& path,
           Json response) {
  return Json{{"id", id},
              {"enabled", true},
              {"method", method},
              {"path", path},
              {"responses", Json::array({std::move(response)})}};
}

// Without a port in the config it sends 0 and takes the real one from the answer. The check is an
// EXPECT because ASSERT macros need a void function, so a failed start goes on and returns 0.
std::uint16_t start_server(HeadlessBackend& backend, Json config) {
  if (!config.contains("port")) config["port"] = 0;
  auto answer = backend.invoke("start_mock_server", Json{{"config", config}});
  EXPECT_TRUE(answer.ok) << answer.error();
  if (!answer.ok) return 0;
  return answer.value()["port"].get<std::uint16_t>();
}

// A failed connect is recorded as a test failure but the object still exists, with fd_ at -1.
RawClient::RawClient(std::uint16_t port) : fd_(connect_loopback(port)) {
  EXPECT_GE(fd_, 0) << "could not connect to port " << port;
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

// One call has to take all the bytes; a short write fails the test. MSG_NOSIGNAL turns writing to
// a closed peer into an error instead of a SIGPIPE, which would end the test process.
void RawClient::send(const std::string& bytes) {
  ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

bool RawClient::try_send(const std::string& bytes) {
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}

void RawClient::finish_sending() {
  ASSERT_EQ(::shutdown(fd_, SHUT_WR), 0);
}

// Lingering switched on with a time of zero makes close send a reset and drop unsent data instead
// of closing in order. fd_ becomes -1 so that the destructor does not close that number again.
void RawClient::reset() {
  ::linger abort_on_close{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  ::close(std::exchange(fd_, -1));
}

// pending_ is not cleared between calls, so `done` sees everything received on this connection so
// far and is asked before the first read. A close or timeout returns the bytes as they are, so the
// caller has to check them.
std::string RawClient::read_until(const std::function<bool(const std::string&)>& done,
                                  std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done(pending_) && std::chrono::steady_clock::now() < deadline)
    if (!read_some(fd_, pending_, std::chrono::milliseconds(20))) break;
  return pending_;
}

// Bytes that arrive before the close go to pending_ and the wait goes on. A receive error, such as
// a reset, counts as closed too.
bool RawClient::closed_within(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline)
    if (!read_some(fd_, pending_, std::chrono::milliseconds(20))) return true;
  return false;
}

std::size_t count_responses(const std::string& bytes) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    std::size_t head_end = bytes.find("\r\n\r\n", at);
    if (head_end == std::string::npos) return count;
    // For "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" head_end is 34 and the response ends at
    // 34 + 4 + 2 = 40: 40 bytes count as one, 39 as none. A head without the length counts as
    // having no body.
    std::string head = bytes.substr(at, head_end - at);
    std::size_t length = 0;
    if (auto cl = head.find("Content-Length: "); cl != std::string::npos)
      length = std::stoul(head.substr(cl + 16));
    if (bytes.size() < head_end + 4 + length) return count;
    ++count;
    at = head_end + 4 + length;
  }
}

RecordingUpstream::RecordingUpstream(std::string reply)
    : reply_(std::move(reply)), server_([this](int fd) { serve(fd); }) {}

RecordingUpstream::~RecordingUpstream() {
  server_.stop();
}

// port_ is declared before listen_fd_, so its initial 0 is in place before the call gets it and
// cannot overwrite a port stored there.
SilentUpstream::SilentUpstream() : listen_fd_(listen_on_loopback(port_)) {}

SilentUpstream::~SilentUpstream() {
  ::close(listen_fd_);
}

std::vector<RecordingUpstream::Request> RecordingUpstream::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RecordingUpstream::serve(int fd) {
  std::string bytes;
  std::size_t head_end = std::string::npos;
  // One deadline covers head and body together. A connection that closes or runs out of time
  // before its head is complete is recorded as an empty Request.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((head_end = bytes.find("\r\n\r\n")) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    if (!read_some(fd, bytes, std::chrono::milliseconds(20))) break;
  Request request;
  if (head_end != std::string::npos) {
    std::string head = bytes.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    request.request_line = head.substr(0, line_end);
    std::size_t length = 0;
    std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
    while (at < head.size()) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(at, end - at);
      auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      if (lower == "content-length") length = std::stoul(value);
      request.headers.emplace_back(name, value);
      at = end + 2;
    }
    while (bytes.size() < head_end + 4 + length && std::chrono::steady_clock::now() < deadline)
      if (!read_some(fd, bytes, std::chrono::milliseconds(20))) break;
    request.body = bytes.substr(head_end + 4, length);
  }
  {
    // Recorded before the reply goes out, so a client that has its answer finds its request in
    // requests().
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
}

HoldingUpstream::HoldingUpstream(std::string reply, std::chrono::milliseconds delay)
    : reply_(std::move(reply)), delay_(delay), server_([this](int fd) { serve(fd); }) {}

HoldingUpstream::~HoldingUpstream() {
  server_.stop();
}

void HoldingUpstream::serve(int fd) {
  ++open_;
  std::string bytes;
  const auto start = std::chrono::steady_clock::now();
  // With an empty reply nothing is left to send, so the loop just reads until the peer closes or
  // the server stops.
  bool answered = reply_.empty();
  while (read_some(fd, bytes, std::chrono::milliseconds(20)) && !server_.stopping()) {
    if (!answered && std::chrono::steady_clock::now() - start >= delay_) {
      ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      answered = true;
    }
  }
  --open_;
}

EndlessUpstream::EndlessUpstream(std::size_t chunk, std::chrono::milliseconds pause)
    : chunk_(chunk), pause_(pause), server_([this](int fd) { serve(fd); }) {}

EndlessUpstream::~EndlessUpstream() {
  server_.stop();
}

void EndlessUpstream::serve(int fd) {
  std::string bytes;
  while (bytes.find("\r\n\r\n") == std::string::npos)
    if (!read_some(fd, bytes, std::chrono::milliseconds(20)) || server_.stopping()) return;
  ++streaming_;
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk_);
  std::string piece = std::string(size_line) + std::string(chunk_, 'e') + "\r\n";
  // The first send carries the head and one chunk, later ones the chunk alone. With chunk_ at 1024
  // the size line is "400", since chunk sizes are written in hexadecimal.
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + piece;
  while (!server_.stopping() && ::send(fd, out.data(), out.size(), MSG_NOSIGNAL) >= 0) {
    out = piece;
    if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
  }
  --streaming_;
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  // The count includes the descriptor this iteration opens itself, so compare two counts rather
  // than reading one as exact.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

namespace {

std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // A line such as "VmRSS:   1234 kB" gives 1234 * 1024 = 1263616: stoul skips the blanks and
  // stops at the unit. A field that is not there gives 0.
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stoul(line.substr(field.size())) * 1024;
  return 0;
}

}  // namespace

std::size_t resident_bytes() {
  return status_bytes("VmRSS:");
}

std::size_t peak_resident_bytes() {
  return status_bytes("VmHWM:");
}

// The temporary stream is flushed and closed at the end of the statement, so the reset has been
// written when this returns.
void reset_peak_resident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace quorvelin::testing
