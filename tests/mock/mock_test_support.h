#pragma once
// Helpers of the mock tests: configurations in JSON, a curl client that speaks HTTP/1.1 or
// HTTP/2 with prior knowledge, raw sockets, and a recording upstream server.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "support/headless_backend.h"
#include "support/loopback_server.h"

namespace quorvelin::testing {

struct HttpResult {
  long status = 0;                                  // 0 when no answer came
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string error;
  long http_version = 0;  // CURL_HTTP_VERSION_*
  std::string header(const std::string& name) const;
};

struct HttpCall {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::optional<std::string> body;
  bool http2 = false;
  std::chrono::milliseconds timeout{5000};
};

HttpResult http_call(const HttpCall& call);
// "http://127.0.0.1:PORT"
std::string base_url(std::uint16_t port);
HttpResult http_get(const std::string& url, bool http2 = false);

// A route JSON with one response.
Json route(const std::string& id, const std::string& method, const std::string& path,
           Json response);
Json response(const std::string& id, int status, const std::string& body);

// Starts a server through the command; returns its port.
std::uint16_t start_server(HeadlessBackend& backend, Json config);

// Raw TCP: connect to 127.0.0.1:port and talk bytes.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  ~RawClient();
  void send(const std::string& bytes);
  // Shuts down the sending side only: the client still reads.
  void finish_sending();
  // Sends what the peer takes; false once it no longer does (it answered and closed).
  bool try_send(const std::string& bytes);
  // Goes away with a reset, as a client that aborts does.
  void reset();
  // Reads until `done(received)` or the peer closes or the time runs out.
  std::string read_until(const std::function<bool(const std::string&)>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when the peer closed the connection within the time.
  bool closed_within(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  std::string pending_;
};

// Counts complete HTTP/1.1 responses (with Content-Length) in a byte stream.
std::size_t count_responses(const std::string& bytes);

// An HTTP/1.1 server on 127.0.0.1 that records each request and answers with a fixed reply.
class RecordingUpstream {
 public:
  struct Request {
    std::string request_line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };
  explicit RecordingUpstream(std::string reply);
  ~RecordingUpstream();
  std::uint16_t port() const { return server_.port(); }
  std::vector<Request> requests() const;

 private:
  void serve(int fd);
  std::string reply_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  LoopbackServer server_;  // last: its threads use the members above
};

// An HTTP/1.1 server on 127.0.0.1 whose answer's body never ends: chunks of `chunk` bytes every
// `pause`, until the peer goes away.
class EndlessUpstream {
 public:
  EndlessUpstream(std::size_t chunk, std::chrono::milliseconds pause);
  ~EndlessUpstream();
  std::uint16_t port() const { return server_.port(); }
  int streaming() const { return streaming_; }  // answers being sent now
  int connections() const { return server_.connections_accepted(); }

 private:
  void serve(int fd);
  const std::size_t chunk_;
  const std::chrono::milliseconds pause_;
  std::atomic<int> streaming_{0};
  LoopbackServer server_;  // last: its threads use the members above
};

// An HTTP/1.1 server on 127.0.0.1 that reads each request and never answers, or answers with
// `reply` after `delay`; counts the connections its peers still hold open.
class HoldingUpstream {
 public:
  explicit HoldingUpstream(std::string reply = "",
                           std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  ~HoldingUpstream();
  std::uint16_t port() const { return server_.port(); }
  int open_connections() const { return open_; }

 private:
  void serve(int fd);
  const std::string reply_;
  const std::chrono::milliseconds delay_;
  std::atomic<int> open_{0};
  LoopbackServer server_;  // last: its threads use the members above
};

// Open descriptors and resident memory of this process, read from /proc.
std::size_t open_descriptors();
std::size_t resident_bytes();
// The most resident memory since the last reset (VmHWM), and its reset to the current amount.
std::size_t peak_resident_bytes();
void reset_peak_resident();

// A server on 127.0.0.1 that takes connections (into its backlog) and never answers.
class SilentUpstream {
 public:
  SilentUpstream();
  ~SilentUpstream();
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_ = 0;
  int listen_fd_ = -1;
};

}  // namespace quorvelin::testing
