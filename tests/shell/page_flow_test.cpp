// The pages' flow rule through the real socket: a page that reads gets every answer and every
// event of the user's own connections, however large or many, while the servers behind those
// connections are slowed to the page's pace; only a page that stops reading is given up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"
#include "page_socket_server.h"
#include "reading_page.h"
#include "support/client_calls.h"
#include "support/headless_backend.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace quorvelin {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessBackend;
using testing::PageSocketServer;
using testing::ReadingPage;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kMB = 1000 * 1000;

// The real bounds in the release build; under the sanitizer, which is slow with large frames,
// bounds small enough for its smaller sizes to cross them.
OutgoingFrames::Limits test_limits() {
  OutgoingFrames::Limits limits;
  if (kSanitized) {
    limits.unread_bytes = 1 << 20;
    limits.paced_bytes = 64 << 10;
  }
  return limits;
}

Json execute_args(const std::string& url, const std::string& id) {
  return {{"request", testing::request_json(url, "GET", id)}};
}

std::size_t body_size(const Json& answer) {
  return answer.contains("ok") ? answer["ok"]["body"].get_ref<const std::string&>().size() : 0;
}

// A loopback server that accepts each connection as a WebSocket and hands it to `serve`.
testing::LoopbackServer::Serve websocket_server(
    std::function<void(websocket::stream<tcp::socket>&)> serve) {
  return [serve = std::move(serve)](int fd) {
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().assign(tcp::v4(), ::dup(fd));
    beast::error_code error;
    ws.accept(error);
    if (error) return;
    ws.text(true);
    serve(ws);
  };
}

class PageFlow : public ::testing::Test {
 protected:
  HeadlessBackend backend_;
  PageSocketServer server_{backend_.shell(), test_limits()};
};

// A large answer is written while the page goes on calling: it arrives whole, and so does every
// other answer, each once.
TEST_F(PageFlow, ALargeAnswerReachesAPageThatGoesOnCalling) {
  const std::size_t size = kSanitized ? 6 * kMB : 90 * kMB;
  testing::TestServer http(testing::answer_with(std::string(size, 'x')));
  ReadingPage page(server_.port(), server_.secret());
  ASSERT_TRUE(page.admitted());
  const int big = page.call("execute_http_request", execute_args(http.url(), "big"));
  std::vector<int> small;
  std::optional<Json> big_answer;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!big_answer && std::chrono::steady_clock::now() < deadline) {
    small.push_back(page.call("updates_enabled"));
    big_answer = page.answer(big, 250ms);
  }
  small.push_back(page.call("updates_enabled"));
  ASSERT_TRUE(big_answer) << "the page's socket " << (page.closed() ? "closed" : "stayed open");
  EXPECT_EQ(body_size(*big_answer), size);
  for (int id : small) ASSERT_TRUE(page.answer(id, 10s)) << id;
  page.visit([&](const std::vector<std::string>& frames) {
    for (int id : small) EXPECT_EQ(testing::answers_with_id(frames, id).size(), 1u) << id;
  });
  EXPECT_FALSE(page.closed());
}

TEST_F(PageFlow, ManyConcurrentAnswersAllArrive) {
  constexpr int kCalls = 20;
  const std::size_t size = kSanitized ? 1 * kMB : 5 * kMB;
  testing::TestServer http(testing::answer_with(std::string(size, 'y')));
  ReadingPage page(server_.port(), server_.secret());
  ASSERT_TRUE(page.admitted());
  std::vector<int> ids;
  for (int i = 0; i < kCalls; ++i)
    ids.push_back(page.call("execute_http_request", execute_args(http.url(), std::to_string(i))));
  for (int id : ids) {
    auto answer = page.answer(id, 60s);
    ASSERT_TRUE(answer) << id << (page.closed() ? ": the socket closed" : "");
    EXPECT_EQ(body_size(*answer), size) << id;
  }
}

// A burst of event-stream data far larger than what waits for a page: every chunk reaches it,
// before the answer, and they add up to the body.
TEST_F(PageFlow, AnEventStreamBurstArrivesWholeBeforeItsAnswer) {
  const std::size_t size = kSanitized ? 12 * kMB : 60 * kMB;
  std::string body;
  for (int n = 0; body.size() < size; ++n) body += "data: " + std::to_string(n) + "\n\n";
  ReadingPage page(server_.port(), server_.secret(), 1ms);
  ASSERT_TRUE(page.admitted());
  std::atomic<std::size_t> read_when_sent{0};
  testing::TestServer http([&](const testing::ReceivedRequest&, testing::ServerConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n");
    for (std::size_t at = 0; at < body.size(); at += 64 * 1024)
      c.write(std::string_view(body).substr(at, 64 * 1024));
    read_when_sent = page.bytes_read();
  });
  const std::uint64_t listener = page.listen("http-stream-chunk");
  ASSERT_NE(listener, 0u);
  const int call = page.call("execute_http_request", execute_args(http.url(), "sse"));
  auto answer = page.answer(call, 120s);
  ASSERT_TRUE(answer) << (page.closed() ? "the socket closed" : "no answer");
  EXPECT_TRUE((*answer)["ok"]["body"] == body) << "the record's body";
  std::string streamed;
  page.visit([&](const std::vector<std::string>& frames) {
    for (const std::string& frame : frames) {
      if (frame.starts_with("{\"id\":" + std::to_string(call) + ",")) break;
      if (!frame.starts_with("{\"event\":\"http-stream-chunk\"")) continue;
      Json event = Json::parse(frame);
      streamed += event["payload"]["chunk"].get<std::string>();
    }
  });
  EXPECT_EQ(streamed.size(), body.size()) << "chunks missing before the answer";
  EXPECT_TRUE(streamed == body);
  // The stream was read at the page's pace: when the server was done, what the page had not
  // read yet lay in socket buffers and the bridge's bound, not the whole body. (The sanitizer's
  // smaller body fits in those buffers.)
  if (!kSanitized) {
    EXPECT_LT(body.size() - std::min(body.size(), read_when_sent.load()), 30 * kMB)
        << "the back end read the server far ahead of the page";
  }
}

// A server floods a WebSocket while the page reads slowly: every message arrives in order, and
// the back end reads from the server only as fast as the page takes them, so what it holds stays
// bounded, not the flood.
TEST_F(PageFlow, AWebSocketFloodIsPacedToASlowPageAndLosesNothing) {
  const int messages = kSanitized ? 3000 : 5000;
  const std::string pad(16000, 'w');
  std::atomic<std::size_t> read_when_sent{0};
  std::promise<void> sent;
  ReadingPage page(server_.port(), server_.secret(), 500us);
  ASSERT_TRUE(page.admitted());
  testing::LoopbackServer flood(websocket_server([&](websocket::stream<tcp::socket>& ws) {
    beast::error_code error;
    for (int n = 0; n < messages && !error; ++n)
      ws.write(asio::buffer(std::to_string(n) + " " + pad), error);
    read_when_sent = page.bytes_read();
    sent.set_value();
    beast::flat_buffer until_gone;
    ws.read(until_gone, error);
  }));
  ASSERT_NE(page.listen("ws-event"), 0u);
  const int connect = page.call("ws_connect", {{"connectionId", "flood"},
                                               {"url", "ws://" + flood.authority() + "/"},
                                               {"headers", Json::array()}});
  ASSERT_TRUE(page.answer(connect, 10s));
  ASSERT_EQ(sent.get_future().wait_for(120s), std::future_status::ready);
  // The frames the page had not read when the server was done lay in socket buffers (a few
  // megabytes each on loopback) and in what the bridge lets wait: nowhere near the whole flood.
  const std::size_t flood_bytes = messages * (pad.size() + 60);
  EXPECT_LT(flood_bytes - std::min(flood_bytes, read_when_sent.load()), 30 * kMB)
      << "the back end read the server far ahead of the page";
  const std::string last = R"("data":")" + std::to_string(messages - 1) + " ";
  std::size_t seen = 0;
  ASSERT_TRUE(page.wait_until(
      [&](const std::vector<std::string>& frames) {
        for (; seen < frames.size(); ++seen)
          if (frames[seen].find(last) != std::string::npos) return true;
        return false;
      },
      120s))
      << "the last message never came";
  int expected = 0;
  page.visit([&](const std::vector<std::string>& frames) {
    for (const std::string& frame : frames) {
      if (!frame.starts_with("{\"event\":\"ws-event\"")) continue;
      Json payload = Json::parse(frame)["payload"];
      if (payload["kind"] != "message") continue;
      ASSERT_TRUE(payload["data"] == std::to_string(expected) + " " + pad)
          << "message " << expected << " lost or out of order";
      ++expected;
    }
  });
  EXPECT_EQ(expected, messages);
}

// While a WebSocket floods a page that reads slowly, a call's answer waits behind no more than
// the paced bound of the flood's messages: those waiting in the bridge and those already written
// that the page has not read yet, in the socket buffers on the way, together.
TEST(PageFlood, AnAnswerWaitsBehindABoundedShareOfAFlood) {
  OutgoingFrames::Limits limits;
  limits.paced_bytes = 64 << 10;
  HeadlessBackend backend;
  PageSocketServer server(backend.shell(), limits);
  ReadingPage page(server.port(), server.secret(), 200us);
  ASSERT_TRUE(page.admitted());
  const std::string message(1000, 'f');
  testing::LoopbackServer flood(websocket_server([&](websocket::stream<tcp::socket>& ws) {
    beast::error_code error;
    while (!error) ws.write(asio::buffer(message), error);
  }));
  ASSERT_NE(page.listen("ws-event"), 0u);
  const int connect = page.call("ws_connect", {{"connectionId", "flood"},
                                               {"url", "ws://" + flood.authority() + "/"},
                                               {"headers", Json::array()}});
  ASSERT_TRUE(page.answer(connect, 10s));
  // Long enough for every buffer on the way to fill.
  std::this_thread::sleep_for(1500ms);
  std::size_t read_before = 0;
  page.visit([&](const std::vector<std::string>& frames) { read_before = frames.size(); });
  const int asked = page.call("updates_enabled");
  ASSERT_TRUE(page.answer(asked, 30s));
  std::size_t flood_bytes = 0;
  page.visit([&](const std::vector<std::string>& frames) {
    const std::string answer = "{\"id\":" + std::to_string(asked) + ",";
    for (std::size_t i = read_before; i < frames.size() && !frames[i].starts_with(answer); ++i)
      flood_bytes += frames[i].size();
  });
  EXPECT_GT(flood_bytes, 0u) << "the flood did not reach the page";
  EXPECT_LT(flood_bytes, limits.paced_bytes + 16 * 1024)
      << "the answer waited behind more of the flood than the bound";
  page.call("ws_disconnect", {{"connectionId", "flood"}});
}

// The application data folder lies in a fresh folder while one stands.
class FreshDataHome {
 public:
  FreshDataHome() {
    if (const char* previous = std::getenv("XDG_DATA_HOME")) previous_ = previous;
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  ~FreshDataHome() {
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

 private:
  testing::TempFolder folder_;
  std::optional<std::string> previous_;
};

// A long text answer (the mock store, quoted where it was read) reaches the page as it was
// saved, escapes and all, and the page's next answer follows it.
TEST(PageAnswers, ALongTextAnswerArrivesAsSavedAndTheNextFollowsIt) {
  FreshDataHome home;
  HeadlessBackend backend;
  PageSocketServer server(backend.shell(), test_limits());
  ReadingPage page(server.port(), server.secret());
  ASSERT_TRUE(page.admitted());
  const std::string piece = R"({"name":"a \"quoted\" C:\\path","body":"line\nnext ção ✓ 😀"},)";
  std::string store = std::string("\x01\x1f\n\t{", 5);
  while (store.size() < 3 * kMB) store += piece;
  store += "\"}";
  const int saved = page.call("save_mock_store", {{"data", store}});
  ASSERT_TRUE(page.answer(saved, 30s));
  const int loaded = page.call("load_mock_store");
  const int next = page.call("updates_enabled");
  auto answer = page.answer(loaded, 60s);
  ASSERT_TRUE(answer) << (page.closed() ? "the socket closed" : "no answer");
  ASSERT_TRUE(answer->contains("ok")) << answer->dump().substr(0, 200);
  EXPECT_TRUE((*answer)["ok"] == store) << "the text changed on its way";
  EXPECT_TRUE(page.answer(next, 10s));
}

// The frame of the answer to call `id`, byte for byte as the page read it.
std::optional<std::string> answer_frame(ReadingPage& page, int id,
                                        std::chrono::milliseconds timeout) {
  const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
  std::optional<std::string> found;
  page.wait_until(
      [&](const std::vector<std::string>& frames) {
        for (const std::string& frame : frames)
          if (frame.starts_with(prefix)) found = frame;
        return found.has_value();
      },
      timeout);
  return found;
}

// The answer frame a store's text must arrive in: JSON's own escapes, as an independent writer
// makes them.
std::string store_answer(int id, const std::string& store) {
  return "{\"id\":" + std::to_string(id) + ",\"ok\":" + Json(store).dump() + "}";
}

// A page's store answers, on a data folder of their own: the folder is set before the back end
// starts.
class PageAnswerBytes : public ::testing::Test {
 protected:
  // Saves `store` through `page`.
  static void save(ReadingPage& page, const std::string& store) {
    const int saved = page.call("save_mock_store", {{"data", store}});
    ASSERT_TRUE(page.answer(saved, 30s)) << "the store was not saved";
  }

  FreshDataHome home_;
  HeadlessBackend backend_;
  PageSocketServer server_{backend_.shell(), test_limits()};
};

// What a page asks for at once: texts that need no escape, that need few, and that need so
// many that their quoted form is twice as long as the file (beyond any room kept for it), each
// small, of a few hundred kilobytes and past the size from which memory is mapped on its own.
TEST_F(PageAnswerBytes, EveryStoreArrivesAsItsExactJsonString) {
  ReadingPage page(server_.port(), server_.secret());
  ASSERT_TRUE(page.admitted());
  const auto repeated = [](std::string_view piece, std::size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    return text;
  };
  const std::size_t large = kSanitized ? 5 * kMB : 9 * kMB;
  const struct {
    const char* what;
    std::string store;
  } cases[] = {
      {"empty", ""},
      {"plain", repeated("plain ascii text ", 300 * 1000)},
      {"JSON with text in many scripts",
       repeated(R"({"name":"a \"q\" C:\\p","body":"l\nç ✓ 😀\t"},)", 300 * 1000)},
      {"only escapes", repeated("\"\\\n\x01\x1f", 300 * 1000)},
      {"large, only escapes", repeated("\"\\ä", large)},
      {"large, plain", repeated("xy", large)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    save(page, c.store);
    const int loaded = page.call("load_mock_store");
    auto frame = answer_frame(page, loaded, 60s);
    ASSERT_TRUE(frame) << (page.closed() ? "the socket closed" : "no answer");
    EXPECT_TRUE(*frame == store_answer(loaded, c.store))
        << frame->size() << " bytes: " << frame->substr(0, 120);
  }
}

// Loads asked for together run side by side on the blocking pool and each answer leaves whole:
// none is cut into another or answered twice, and calls answered at once go past them.
TEST_F(PageAnswerBytes, StoresLoadedTogetherEachArriveWholeOnce) {
  ReadingPage page(server_.port(), server_.secret());
  ASSERT_TRUE(page.admitted());
  std::string store;
  while (store.size() < 2 * kMB) store += R"({"path":"/ä\"b\\"},)";
  save(page, store);
  std::vector<int> loads, quick;
  for (int i = 0; i < 6; ++i) {
    loads.push_back(page.call("load_mock_store"));
    quick.push_back(page.call("updates_enabled"));
  }
  for (int id : quick) EXPECT_TRUE(page.answer(id, 30s)) << "a quick call waited";
  for (int id : loads) {
    auto frame = answer_frame(page, id, 60s);
    ASSERT_TRUE(frame) << "no answer to " << id;
    EXPECT_TRUE(*frame == store_answer(id, store)) << "the answer to " << id << " changed";
  }
  page.visit([&](const std::vector<std::string>& frames) {
    for (int id : loads) EXPECT_EQ(testing::answers_with_id(frames, id).size(), 1u) << id;
  });
}

// A page that goes while its large answer is under way leaves nothing behind that spoils the
// next page's answers.
TEST_F(PageAnswerBytes, APageThatGoesMidAnswerLeavesTheNextPageWhole) {
  std::string store;
  while (store.size() < (kSanitized ? 3 : 12) * kMB) store += "\"ab\\ ✓";
  {
    ReadingPage saving(server_.port(), server_.secret());
    ASSERT_TRUE(saving.admitted());
    save(saving, store);
  }
  for (int round = 0; round < 3; ++round) {
    // Slow enough that the answer is still on its way when the page goes.
    ReadingPage leaving(server_.port(), server_.secret(), 50ms);
    ASSERT_TRUE(leaving.admitted());
    leaving.call("load_mock_store");
    leaving.call("load_mock_store");
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
  }
  ReadingPage next(server_.port(), server_.secret());
  ASSERT_TRUE(next.admitted());
  const int loaded = next.call("load_mock_store");
  auto frame = answer_frame(next, loaded, 60s);
  ASSERT_TRUE(frame) << (next.closed() ? "the socket closed" : "no answer");
  EXPECT_TRUE(*frame == store_answer(loaded, store)) << frame->substr(0, 120);
}

// Requests hold up no other call: one that waits for its server, one whose certificate file must
// be read first and one whose arguments fail are each answered in their own time, the page's
// other calls meanwhile.
// Call `held` ends as cancelled, and call `cancel` that cancelled it is answered null.
void expect_cancelled(ReadingPage& page, int held, int cancel) {
  auto cancelled = page.answer(held, 10s);
  ASSERT_TRUE(cancelled) << "request " << held << " was not cancelled";
  EXPECT_EQ((*cancelled)["ok"]["statusText"], "Cancelled");
  auto cancel_answer = page.answer(cancel, 10s);
  ASSERT_TRUE(cancel_answer);
  EXPECT_TRUE((*cancel_answer)["ok"].is_null());
}

TEST(PageAnswers, RequestsHoldUpNoOtherCall) {
  HeadlessBackend backend;
  PageSocketServer server(backend.shell(), test_limits());
  ReadingPage page(server.port(), server.secret());
  ASSERT_TRUE(page.admitted());
  std::unique_ptr<testing::LoopbackServer> silent;
  silent = std::make_unique<testing::LoopbackServer>([&](int) { silent->wait_until_stopped(); });
  const int held = page.call("execute_http_request",
                             execute_args("http://" + silent->authority() + "/", "held"));
  Json with_certificate = testing::request_json("http://" + silent->authority() + "/", "GET", "c");
  with_certificate["certificate"] = {{"path", "/nonexistent/client.p12"}, {"password", nullptr}};
  const int certificate = page.call("execute_http_request", {{"request", with_certificate}});
  const int wrong = page.call("execute_http_request", {{"request", "not a record"}});
  const int other = page.call("updates_enabled");
  ASSERT_TRUE(page.answer(other, 10s)) << "a call waited behind a request";
  testing::TestServer quick(testing::answer_with("quick"));
  for (int n = 0; n < 3; ++n) {
    auto answered = page.answer(
        page.call("execute_http_request", execute_args(quick.url(), "q" + std::to_string(n))), 10s);
    ASSERT_TRUE(answered) << "a request waited behind another";
    EXPECT_EQ((*answered)["ok"]["body"], "quick");
  }

  auto read_failed = page.answer(certificate, 10s);
  ASSERT_TRUE(read_failed);
  EXPECT_EQ((*read_failed)["ok"]["statusText"], "Error");
  EXPECT_TRUE((*read_failed)["ok"]["error"].get<std::string>().starts_with("File Error: "));
  auto refused = page.answer(wrong, 10s);
  ASSERT_TRUE(refused);
  EXPECT_TRUE((*refused)["err"].get<std::string>().starts_with(
      "invalid args `request` for command `execute_http_request`: invalid type: "));

  EXPECT_FALSE(page.answer(held, 200ms)) << "the silent server answered";
  expect_cancelled(page, held, page.call("cancel_http_request", {{"requestId", "held"}}));

  // A page that does not wait for its request before cancelling it: the cancel, read after the
  // request, always finds it.
  std::vector<std::pair<int, int>> calls;
  for (int n = 0; n < 20; ++n) {
    const std::string request_id = "held-" + std::to_string(n);
    const int request = page.call("execute_http_request",
                                  execute_args("http://" + silent->authority() + "/", request_id));
    calls.emplace_back(request, page.call("cancel_http_request", {{"requestId", request_id}}));
  }
  for (const auto& [request, cancel] : calls) expect_cancelled(page, request, cancel);
  silent->stop();
}

// A page that asks for many large answers and then reads nothing is given up by the stall rule
// though nothing more comes for it, and everything that waited for it is freed.
TEST(PageStall, APageThatStopsReadingIsGivenUpAndWhatWaitedIsFreed) {
  // All answered well within the stall period, so that no later answer is what gives it up.
  constexpr int kCalls = 12;
  HeadlessBackend backend;
  OutgoingFrames::Limits limits = test_limits();
  limits.stall = 2s;
  PageSocketServer server(backend.shell(), limits);
  asio::io_context io;
  websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect(
      {asio::ip::address_v4::loopback(), static_cast<unsigned short>(server.port())});
  ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/ipc");
  ws.text(true);
  ws.write(asio::buffer(R"({"token":")" + server.secret() + R"("})"));
  beast::flat_buffer ready;
  ws.read(ready);
  std::weak_ptr<PageBridge> bridge = server.live_page().get();
  ASSERT_FALSE(bridge.expired());
  // Each is answered at once with "Command <name> not found": a mebibyte the page leaves unread.
  const std::string name(1 << 20, 'x');
  // Past the unread bound its calls are no longer read, and a write fails once it is given up.
  beast::error_code error;
  for (int id = 1; id <= kCalls && !error; ++id)
    ws.write(asio::buffer(R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + name + R"("})"),
             error);
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!bridge.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(bridge.expired()) << "the stalled page and what waited for it are still held";
  EXPECT_EQ(server.live_page().get(), nullptr);
}

}  // namespace
}  // namespace quorvelin
