// What the bridge costs a page on the browser carrier's socket, beside a peer doing the same
// work without it in the same run:
//   calls    a bare call (plugin:app|version) and a command that does no work
//            (cancel_http_request of an unknown id, the call the HTTP benchmark's "bridge" times
//            in-process) beside a loopback WebSocket round trip; 2,000 sequential
//            execute_http_request calls beside bare libcurl reusing one handle and sending the
//            User-Agent header every user request carries, and beside bare
//            libcurl with a fresh handle and connection per request as the HTTP benchmark's peer
//            does, all against a server that answers as the HTTP benchmark's does
//   answers  load_mock_store answers of 1, 10 and 100 MB read by a page that reads as fast as
//            it can, beside one text message of the same size read the same way; time, and the
//            serving process's peak memory growth against the largest answer
//   flood    a server floods a WebSocket that the page opened with ws_connect; "ws-event"
//            messages per second reaching the page, beside a bare client of the same server, and
//            how long a call's answer waits behind the flood for a page that reads at a
//            browser's pace
// Prints one line per figure, each with its goal.
//   bridge_bench <quorvelin program> calls|answers|flood

#include <curl/curl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../support/fresh_curl.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Socket = websocket::stream<tcp::socket>;

extern "C" char** environ;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `quorvelin --serve` with an application data folder of its own.
class Serve {
 public:
  Serve(const std::string& program, const std::filesystem::path& data_home) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env{"XDG_DATA_HOME=" + data_home.string()};
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("XDG_DATA_HOME=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string serve = "--serve";
    char* argv[] = {const_cast<char*>(program.c_str()), serve.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      std::fprintf(stderr, "cannot start %s\n", program.c_str());
      std::exit(1);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto at = line.find("127.0.0.1:");
    auto token = line.find("#token=");
    if (at == std::string::npos || token == std::string::npos) {
      std::fprintf(stderr, "no serving line: %s\n", line.c_str());
      std::exit(1);
    }
    port_ = std::atoi(line.c_str() + at + 10);
    token_ = line.substr(token + 7);
  }
  ~Serve() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // VmHWM, in KiB.
  long peak_kib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

// One whole message into `buffer`, which keeps its room from one read to the next: the page and
// the bare client read alike.
std::string_view read_message(Socket& ws, beast::flat_buffer& buffer) {
  buffer.consume(buffer.size());
  ws.read(buffer);
  return {static_cast<const char*>(buffer.cdata().data()), buffer.size()};
}

// A page: admitted on the socket, reading with blocking reads.
struct Page {
  asio::io_context io;
  Socket ws{io};
  beast::flat_buffer buffer;

  Page(int port, const std::string& token) {
    ws.next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    ws.handshake("127.0.0.1:" + std::to_string(port), "/ipc");
    ws.text(true);
    ws.read_message_max(0);
    ws.write(asio::buffer(R"({"token":")" + token + R"("})"));
    if (read() != R"({"ready":true})") {
      std::fprintf(stderr, "the page was not admitted\n");
      std::exit(1);
    }
  }
  void send(const std::string& frame) { ws.write(asio::buffer(frame)); }
  std::string_view read() { return read_message(ws, buffer); }
  // The frame read last.
  std::string_view buffer_text() const {
    return {static_cast<const char*>(buffer.cdata().data()), buffer.size()};
  }
  // Reads until the answer of call `id`: the frame, valid until the next read.
  std::string_view answer(int id) {
    const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
    for (;;)
      if (auto frame = read(); frame.starts_with(prefix)) return frame;
  }
};

// One WebSocket server connection on a thread of its own, for the bare baselines and the flood.
class OneConnectionServer {
 public:
  using Serve = std::function<void(Socket&)>;
  explicit OneConnectionServer(Serve serve)
      : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
    thread_ = std::thread([this, serve = std::move(serve)] {
      for (;;) {
        Socket ws(io_);
        beast::error_code error;
        acceptor_.accept(ws.next_layer(), error);
        if (error) return;
        ws.accept(error);
        if (error) continue;
        ws.text(true);
        serve(ws);
      }
    });
  }
  ~OneConnectionServer() {
    // Wakes the blocking accept; the thread then closes nothing but returns.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    thread_.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

Socket bare_client(asio::io_context& io, int port) {
  Socket ws(io);
  ws.next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  ws.handshake("127.0.0.1:" + std::to_string(port), "/");
  ws.text(true);
  ws.read_message_max(0);
  return ws;
}

std::string ratio_line(double ours, double bare, double goal) {
  char line[128];
  std::snprintf(line, sizeof line, "ratio %.2f (goal at most %.2f)", ours / bare, goal);
  return line;
}

// A local HTTP server that answers each request with a few bytes and ends the connection, as the
// HTTP client benchmark's does, without waiting for the client to close it.
class SmallAnswers {
 public:
  SmallAnswers() : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
    thread_ = std::thread([this] {
      for (;;) {
        tcp::socket socket(io_);
        beast::error_code error;
        acceptor_.accept(socket, error);
        if (error) return;
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
          std::size_t got = socket.read_some(asio::buffer(buffer), error);
          if (error) break;
          head.append(buffer, got);
        }
        asio::write(socket,
                    asio::buffer(std::string_view(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n"
                        "Connection: close\r\n\r\nhello, world!")),
                    error);
        socket.shutdown(tcp::socket::shutdown_send, error);
      }
    });
  }
  ~SmallAnswers() {
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    thread_.join();
  }
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/small";
  }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// The best of three rounds of `count` runs of `run`, in microseconds per run.
template <class Run>
double best_us(int count, Run run) {
  double best = 1e18;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    for (int n = 0; n < count; ++n) run();
    best = std::min(best, ms_since(start) * 1000 / count);
  }
  return best;
}

int calls(const std::string& program) {
  constexpr int kBareCalls = 5000;
  constexpr int kRequests = 2000;
  const auto data_home =
      std::filesystem::temp_directory_path() / ("bridge-bench-" + std::to_string(getpid()));
  Serve serve(program, data_home);
  Page page(serve.port(), serve.token());
  OneConnectionServer echo([](Socket& ws) {
    beast::flat_buffer buffer;
    beast::error_code error;
    while (!error) {
      buffer.consume(buffer.size());
      ws.read(buffer, error);
      if (!error) ws.write(buffer.data(), error);
    }
  });
  asio::io_context io;
  Socket bare = bare_client(io, echo.port());
  beast::flat_buffer bare_buffer;

  SmallAnswers http;
  const std::string request =
      R"({"cmd":"execute_http_request","args":{"request":{"id":"r","url":")" + http.url() +
      R"(","method":"GET","headers":[],"params":[],"bodyType":"raw",)"
      R"("bodyContent":null,"bodyParams":[],"auth":{"type":"none"},)"
      R"("followRedirects":true,"certificate":null}},"id":)";
  bench::ReusedCurl reused(bench::kClientUserAgent);

  int id = 0;
  auto call = [&](const std::string& frame_before_id, const char* rest) {
    page.send(frame_before_id + std::to_string(++id) + rest);
    return page.answer(id);
  };
  const double version_us =
      best_us(kBareCalls, [&] { call(R"({"cmd":"plugin:app|version","id":)", "}"); });
  const double command_us = best_us(kBareCalls, [&] {
    call(R"({"cmd":"cancel_http_request","args":{"requestId":"none"},"id":)", "}");
  });
  const double echo_us = best_us(kBareCalls, [&] {
    bare.write(asio::buffer(std::string_view(R"({"id":1,"cmd":"plugin:app|version"})")));
    read_message(bare, bare_buffer);
  });
  const double page_ms = best_us(kRequests,
                                 [&] {
                                   const std::string ok =
                                       R"({"id":)" + std::to_string(id + 1) + R"(,"ok":)";
                                   if (!call(request, "}").starts_with(ok)) {
                                     std::fprintf(stderr, "execute_http_request failed\n");
                                     std::exit(1);
                                   }
                                 }) *
                         kRequests / 1000;
  const double reused_ms = best_us(kRequests, [&] { reused.get(http.url()); }) * kRequests / 1000;
  const double fresh_ms =
      best_us(kRequests, [&] { bench::fresh_curl_get(http.url()); }) * kRequests / 1000;

  std::printf("a loopback WebSocket round trip: %.0f us\n", echo_us);
  std::printf(
      "a bare call from the page (plugin:app|version): %.0f us, %.0f us over the round trip\n",
      version_us, version_us - echo_us);
  std::printf(
      "a command from the page (cancel_http_request, the HTTP benchmark's bridge call): %.0f us, "
      "%.0f us over the round trip\n",
      command_us, command_us - echo_us);
  std::printf(
      "%d sequential execute_http_request from the page: %.0f ms, bare libcurl reusing one "
      "handle and sending the same User-Agent header %.0f ms, %s\n",
      kRequests, page_ms, reused_ms, ratio_line(page_ms, reused_ms, 2.0).c_str());
  std::printf(
      "  beside the HTTP benchmark's peer (a fresh handle and connection per request) %.0f ms: "
      "ratio %.2f, %.0f us a request over it\n",
      fresh_ms, page_ms / fresh_ms, (page_ms - fresh_ms) * 1000 / kRequests);
  std::filesystem::remove_all(data_home);
  return 0;
}

int answers(const std::string& program) {
  constexpr int kAnswerRounds = 5;
  const auto data_home =
      std::filesystem::temp_directory_path() / ("bridge-bench-" + std::to_string(getpid()));
  const auto store = data_home / "invalid.tolvaro.quorvelin" / "mock-servers.json";
  std::filesystem::create_directories(store.parent_path());
  Serve serve(program, data_home);
  Page page(serve.port(), serve.token());
  const long base_kib = serve.peak_kib();

  // The bare side sends a message of the size it is asked for.
  OneConnectionServer bare_server([](Socket& ws) {
    beast::flat_buffer asked;
    beast::error_code error;
    std::string message;
    while (!error) {
      asked.consume(asked.size());
      ws.read(asked, error);
      if (error) break;
      message.assign(std::stoul(beast::buffers_to_string(asked.data())), 'x');
      ws.write(asio::buffer(message), error);
    }
  });
  asio::io_context io;
  Socket bare = bare_client(io, bare_server.port());

  beast::flat_buffer bare_buffer;
  int id = 0;
  std::size_t largest = 0;
  for (std::size_t mb : {1, 10, 100}) {
    {
      std::ofstream out(store, std::ios::binary | std::ios::trunc);
      std::string pad(mb * 1000 * 1000 - 40, 'x');
      out << R"({"version":1,"servers":[],"pad":")" << pad << "\"}";
    }
    double ours = 1e18, theirs = 1e18;
    std::size_t size = 0;
    // The best of several rounds, each side in turn: on a shared machine one round in a few
    // meets another program's burst.
    for (int round = 0; round < kAnswerRounds; ++round) {
      auto start = Clock::now();
      page.send(R"({"id":)" + std::to_string(++id) + R"(,"cmd":"load_mock_store","args":{}})");
      size = page.answer(id).size();
      ours = std::min(ours, ms_since(start));
      start = Clock::now();
      bare.write(asio::buffer(std::to_string(size)));
      read_message(bare, bare_buffer);
      theirs = std::min(theirs, ms_since(start));
    }
    largest = std::max(largest, size);
    std::printf("answer of %zu MB (%zu bytes): bridge %.1f ms, bare WebSocket %.1f ms, %s\n", mb,
                size, ours, theirs, ratio_line(ours, theirs, 2.0).c_str());
  }
  const double growth = double(serve.peak_kib() - base_kib) * 1024;
  std::printf("peak memory growth of the back end %.0f MB, largest answer %.0f MB: %s\n",
              growth / 1e6, double(largest) / 1e6,
              ratio_line(growth, double(largest), 2.5).c_str());
  std::filesystem::remove_all(data_home);
  return 0;
}

// A browser's page runs its code for every frame: this one reads no faster than this.
constexpr int kPagePace = 10000;

// Floods a fresh connection of the page's without end while the page reads at its pace, then
// times a call's answer behind what waits for the page by then.
std::string answer_wait_line(Page& page) {
  const std::string message(64, 'm');
  OneConnectionServer endless([&](Socket& ws) {
    beast::error_code error;
    while (!error) ws.write(asio::buffer(message), error);
  });
  page.send(
      R"({"id":4,"cmd":"ws_connect","args":{"connectionId":"endless","url":"ws://127.0.0.1:)" +
      std::to_string(endless.port()) + R"(/","headers":[]}})");
  const auto begun = Clock::now();
  long frames = 0;
  auto read_at_pace = [&] {
    page.read();
    if (++frames % 100 == 0)
      std::this_thread::sleep_until(begun +
                                    std::chrono::microseconds(frames * 1000000 / kPagePace));
  };
  // Long enough for every buffer on the way to fill.
  while (ms_since(begun) < 3000) read_at_pace();
  const auto asked = Clock::now();
  page.send(R"({"id":5,"cmd":"updates_enabled","args":{}})");
  while (!page.buffer_text().starts_with(R"({"id":5,)")) read_at_pace();
  const double waited = ms_since(asked);
  page.send(R"({"id":6,"cmd":"ws_disconnect","args":{"connectionId":"endless"}})");
  while (!page.buffer_text().starts_with(R"({"id":6,)")) page.read();
  char line[96];
  std::snprintf(line, sizeof line, "%.0f ms (goal under 1000 ms)", waited);
  return line;
}

int flood(const std::string& program) {
  constexpr int kMessages = 200000;
  const std::string message(64, 'm');
  OneConnectionServer flooder([&](Socket& ws) {
    beast::error_code error;
    for (int n = 0; n < kMessages && !error; ++n) ws.write(asio::buffer(message), error);
    beast::flat_buffer until_gone;
    while (!error) ws.read(until_gone, error);
  });

  double theirs;
  {
    asio::io_context io;
    auto start = Clock::now();
    Socket bare = bare_client(io, flooder.port());
    beast::flat_buffer got;
    for (int n = 0; n < kMessages; ++n) {
      got.consume(got.size());
      bare.read(got);
    }
    theirs = ms_since(start);
    beast::error_code ignored;
    bare.next_layer().close(ignored);
  }

  const auto data_home =
      std::filesystem::temp_directory_path() / ("bridge-bench-" + std::to_string(getpid()));
  Serve serve(program, data_home);
  Page page(serve.port(), serve.token());
  const long base_kib = serve.peak_kib();
  page.send(
      R"({"id":1,"cmd":"plugin:event|listen","args":{"event":"ws-event","target":{"kind":"Any"},"handler":1}})");
  page.answer(1);
  auto start = Clock::now();
  page.send(R"({"id":2,"cmd":"ws_connect","args":{"connectionId":"flood","url":"ws://127.0.0.1:)" +
            std::to_string(flooder.port()) + R"(/","headers":[]}})");
  int messages = 0;
  while (messages < kMessages)
    if (page.read().find(R"("kind":"message")") != std::string_view::npos) ++messages;
  double ours = ms_since(start);
  page.send(R"({"id":3,"cmd":"ws_disconnect","args":{"connectionId":"flood"}})");
  std::printf(
      "WebSocket flood of %d messages of %zu bytes: bridge %.0f messages/s, bare client "
      "%.0f messages/s, %s\n",
      kMessages, message.size(), kMessages / ours * 1000, kMessages / theirs * 1000,
      ratio_line(ours, theirs, 2.0).c_str());
  std::printf("  peak memory growth of the back end during the flood %.1f MB\n",
              double(serve.peak_kib() - base_kib) / 1024);
  std::printf("a call's answer behind an endless flood, for a page reading %d frames/s: %s\n",
              kPagePace, answer_wait_line(page).c_str());
  std::filesystem::remove_all(data_home);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <quorvelin program> calls|answers|flood\n", argv[0]);
    return 2;
  }
  std::string mode = argv[2];
  if (mode == "calls") return calls(argv[1]);
  if (mode == "answers") return answers(argv[1]);
  if (mode == "flood") return flood(argv[1]);
  return 2;
}
