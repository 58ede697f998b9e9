// The benchmark's page: connects to the browser carrier's socket, shows the secret, listens to
// one event (or to none, given "-") and to the notices of events dropped, reads every frame for a
// number of seconds and prints what it read, how many events the notices said were dropped and
// how much of one core reading took, so that a run can tell whether the reader kept up.
//   page_reader <port> <secret> <event|-> <seconds>

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr std::string_view kNoticePrefix = "{\"event\":\"events-dropped\"";

// N of a notice's payload {"count":N}.
std::uint64_t dropped_count(std::string_view notice) {
  constexpr std::string_view key = "\"count\":";
  auto at = notice.find(key);
  return at == std::string_view::npos ? 0
                                      : std::strtoull(notice.data() + at + key.size(), nullptr, 10);
}

struct Reader {
  websocket::stream<beast::tcp_stream>& ws;
  std::string prefix;  // every event frame starts with it
  beast::flat_buffer buffer;
  std::uint64_t frames = 0, events = 0, bytes = 0, strange = 0, notices = 0, dropped = 0;
  bool failed = false;
  std::chrono::steady_clock::time_point first, last;  // of the events read

  void read() {
    ws.async_read(buffer, [this](beast::error_code error, std::size_t size) {
      if (error) {
        failed = true;
        return;
      }
      ++frames;
      bytes += size;
      std::string_view text(static_cast<const char*>(buffer.cdata().data()), size);
      if (text.starts_with(prefix)) {
        last = std::chrono::steady_clock::now();
        if (events++ == 0) first = last;
      } else if (text.starts_with(kNoticePrefix)) {
        ++notices;
        dropped += dropped_count(text);
      } else if (!text.starts_with("{\"id\":"))
        ++strange;
      buffer.consume(size);
      read();
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <port> <secret> <event|-> <seconds>\n", argv[0]);
    return 2;
  }
  const std::string port = argv[1], secret = argv[2], event = argv[3];
  const auto duration = std::chrono::seconds(std::atoi(argv[4]));

  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  beast::get_lowest_layer(ws).connect(tcp::resolver(io).resolve("127.0.0.1", port));
  ws.handshake("127.0.0.1:" + port, "/ipc");
  ws.text(true);
  ws.write(asio::buffer(R"({"token":")" + secret + R"("})"));
  beast::flat_buffer first;
  ws.read(first);
  if (beast::buffers_to_string(first.data()) != R"({"ready":true})") {
    std::fprintf(stderr, "the page was not admitted\n");
    return 1;
  }
  if (event != "-") {
    for (const std::string& name : {event, std::string("events-dropped")})
      ws.write(asio::buffer(R"({"id":1,"cmd":"plugin:event|listen","args":{"event":")" + name +
                            R"(","target":{"kind":"Any"},"handler":1}})"));
  }

  Reader reader{ws, "{\"event\":\"" + event + "\""};
  reader.read();
  asio::steady_timer deadline(io, duration);
  deadline.async_wait([&](beast::error_code) { io.stop(); });
  io.run();
  // Busy while events came: below 100% the reader waited for frames, not they for it.
  double reading = std::chrono::duration<double>(reader.last - reader.first).count();
  double busy = reading > 0 ? cpu_seconds() / reading : 0;
  std::printf(
      "frames %llu events %llu bytes %llu strange %llu notices %llu dropped %llu busy %.0f%%%s\n",
      static_cast<unsigned long long>(reader.frames),
      static_cast<unsigned long long>(reader.events), static_cast<unsigned long long>(reader.bytes),
      static_cast<unsigned long long>(reader.strange),
      static_cast<unsigned long long>(reader.notices),
      static_cast<unsigned long long>(reader.dropped), busy * 100, reader.failed ? " closed" : "");
  std::fflush(stdout);
  std::_Exit(0);
}
