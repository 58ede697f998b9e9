/*
 * Starts the real program as a child process and talks to it from outside over HTTP, a WebSocket
 * and signals. A page connects in two stages: the handshake answers 101 or 403, and then the first
 * frame must carry the secret from the serving line before calls are taken. After that, calls go
 * out as JSON frames with an id, and answers come back with the same id and either `ok` or `err`.
 * Tests read frames strictly in order, so an unexpected event shows up as a wrong answer. Process
 * state such as memory peaks, listening ports and exit status is checked from outside as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <tuple>

#include "config/permissions.h"
#include "embedded_worker.h"
#include "json/json.h"
#include "serve_process.h"
#include "shell/assets.h"

namespace quorvelin {
namespace {

using testing::ServeProcess;
using testing::TestSocket;

// A missing frame becomes a null value, so the test goes on to a failed expectation instead of
// reading an empty optional.
Json parsed(const std::optional<std::string>& frame) {
  return frame ? Json::parse(*frame) : Json();
}

// Each test gets a server process of its own, so stopping it or taking over its page cannot
// disturb another test. The port and the secret are known only once the serving line has been
// read, and a failure there keeps the test body from running.
class BrowserCarrier : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.read_address()) << "no serving line"; }
  ServeProcess server_;
};

TEST_F(BrowserCarrier, AdmittedPageCallsAndStopsCleanlyOnSigterm) {
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  page.send(R"({"id":1,"cmd":"plugin:app|version","args":{}})");
  EXPECT_EQ(page.receive(), R"({"id":1,"ok":"1.4.4"})");
  // The id comes back in the type it was sent in, here a text where the call before used a number.
  page.send(R"({"id":"two","cmd":"updates_enabled","args":{}})");
  auto enabled = parsed(page.receive());
  EXPECT_EQ(enabled["id"], "two");
  EXPECT_TRUE(enabled["ok"].is_boolean());
  // `args` is left out altogether, and the answer is still about the unknown command.
  page.send(R"({"id":3,"cmd":"no_such_command"})");
  EXPECT_EQ(page.receive(), R"({"id":3,"err":"Command no_such_command not found"})");
  // The frame is valid JSON with a usable id, so a wrong type for `cmd` is answered as an error of
  // that call and does not end the socket.
  page.send(R"({"id":4,"cmd":7})");
  EXPECT_EQ(page.receive(), R"({"id":4,"err":"invalid frame: `cmd` must be a text"})");

  // The page is still connected at this point, so an open socket must not hold up the exit or
  // change its status.
  server_.send_signal(SIGTERM);
  EXPECT_EQ(server_.wait_exit(), 0);
}

TEST_F(BrowserCarrier, SigintStopsWithStatusZero) {
  server_.send_signal(SIGINT);
  EXPECT_EQ(server_.wait_exit(), 0);
}

// Refusals happen at two points. A wrong host or origin is turned away with 403 before the
// upgrade, while a bad first frame comes after a successful handshake and can only be answered by
// closing, with code 1008.
TEST_F(BrowserCarrier, SocketRefusals) {
  std::string port = std::to_string(server_.port());
  {
    TestSocket page;
    ASSERT_EQ(page.open(server_.port()), 101);
    page.send(R"({"cmd":"plugin:app|version"})");
    EXPECT_FALSE(page.receive());
    EXPECT_EQ(page.close_code(), 1008) << "no secret";
  }
  {
    TestSocket page;
    ASSERT_EQ(page.open(server_.port()), 101);
    page.send(R"({"token":")" + std::string(64, '0') + R"("})");
    EXPECT_FALSE(page.receive());
    EXPECT_EQ(page.close_code(), 1008) << "wrong secret";
  }
  {
    TestSocket page;
    ASSERT_EQ(page.open(server_.port()), 101);
    // This is the real secret cut to its first 63 characters, so a comparison that stopped at the
    // length received would let it in.
    page.send(R"({"token":")" + server_.token().substr(0, 63) + R"("})");
    EXPECT_FALSE(page.receive());
    EXPECT_EQ(page.close_code(), 1008) << "shortened secret";
  }
  struct Refused {
    const char* what;
    std::string host, origin;
  };
  // Being on loopback is not enough for an origin, since its port must be the server's too. In the
  // last row the host merely begins with `localhost`, so a prefix match would accept it.
  const Refused refused[] = {
      {"foreign origin", "", "http://evil.invalid"},
      {"foreign origin on loopback", "", "http://127.0.0.1:1"},
      {"null origin", "", "null"},
      {"foreign host", "evil.invalid:" + port, ""},
      {"host without port", "127.0.0.1", ""},
      {"rebinding host", "localhost.evil.invalid:" + port, ""},
  };
  for (const Refused& r : refused) {
    TestSocket page;
    EXPECT_EQ(page.open(server_.port(), r.host, r.origin), 403) << r.what;
  }
  TestSocket own_origin;
  EXPECT_EQ(own_origin.open(server_.port(), "localhost:" + port, "http://127.0.0.1:" + port), 101);
  EXPECT_TRUE(own_origin.admit(server_.token()));
}

// A socket without the secret is held to a first frame of a few kilobytes: a huge one is refused
// from its header, before its bytes are read, let alone kept.
TEST_F(BrowserCarrier, HugeFirstFrameIsRefusedBeforeItIsHeld) {
  // This is 250 MiB. The test allows a quarter of it, 62.5 MiB, to leave the sender, because
  // socket buffers can take in bytes that the server has not read.
  constexpr std::size_t kFrame = 250u << 20;
  // The peak is a high-water mark, so it has to be read before the frame is sent. A buffer that
  // was filled and freed again would still show in the difference, which may be up to 32 MiB.
  long before = server_.peak_memory_kib();
  ASSERT_GT(before, 0);
  std::size_t sent = testing::stream_first_frame(server_.port(), kFrame);
  EXPECT_LT(sent, kFrame / 4) << "the server went on reading the frame";
  EXPECT_LT(server_.peak_memory_kib() - before, 32 * 1024) << "KiB held for one first frame";
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  EXPECT_TRUE(page.admit(server_.token())) << "the server still takes pages";
}

// A frame that cannot be read is answered when its id can still be found; otherwise nobody can
// be answered and the socket closes with 1007, so the page fails its waiting calls at once.
TEST_F(BrowserCarrier, UnreadableFramesAreAnsweredOrEndTheSocket) {
  // This gives 200 nested arrays, well past the limit of 128 levels. It is balanced and valid
  // JSON, so depth is the sole reason to refuse it.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The first frame is 43 characters long, so the parser reports the end of input at column 44. In
  // the third the id stands behind the deep value, so the search for it has to get past the
  // nesting and not give up there.
  const std::pair<std::string, std::string> answered[] = {
      {R"({"id":1,"cmd":"plugin:app|version","args":{)",
       R"({"id":1,"err":"invalid frame: parse error at line 1, column 44: syntax error while parsing object key - unexpected end of input; expected string literal"})"},
      {R"({"id":"two","cmd":"x","args":{"a":)" + deep + "}}",
       R"({"id":"two","err":"invalid frame: JSON nested deeper than 128 levels"})"},
      {R"({"args":{"a":)" + deep + R"(},"id":3,"cmd":"x"})",
       R"({"id":3,"err":"invalid frame: JSON nested deeper than 128 levels"})"},
  };
  {
    // One socket carries all three frames and then an ordinary call, which shows that an answered
    // error leaves the connection usable.
    TestSocket page;
    ASSERT_EQ(page.open(server_.port()), 101);
    ASSERT_TRUE(page.admit(server_.token()));
    for (const auto& [frame, answer] : answered) {
      page.send(frame);
      EXPECT_EQ(page.receive(), answer) << frame.substr(0, 40);
    }
    page.send(R"({"id":4,"cmd":"plugin:app|version"})");
    EXPECT_EQ(page.receive(), R"({"id":4,"ok":"1.4.4"})") << "the socket stays open";
  }
  // In turn there is no JSON at all, an id without a value, an array that has no id, and an id
  // that is an object and so cannot be sent back as one.
  const std::string unanswerable[] = {"not json", R"({"cmd":"x","id":)", deep,
                                      R"({"id":{"n":1},"cmd":)"};
  // Each frame ends its socket, so every round needs a newly admitted page.
  for (const std::string& frame : unanswerable) {
    TestSocket page;
    ASSERT_EQ(page.open(server_.port()), 101);
    ASSERT_TRUE(page.admit(server_.token()));
    page.send(frame);
    EXPECT_FALSE(page.receive(std::chrono::seconds(5))) << frame.substr(0, 40);
    // The code tells a socket closed for this reason from one that merely stayed silent.
    EXPECT_EQ(page.close_code(), 1007) << frame.substr(0, 40);
    EXPECT_TRUE(page.close_reason().starts_with("invalid frame: ")) << page.close_reason();
  }
}

// A page that calls and never reads: once enough answers wait for it, its calls are no longer
// read, so the program does not hold all it asks for, and the next page is served.
TEST_F(BrowserCarrier, APageThatNeverReadsCostsTheProgramBoundedMemory) {
  // With one mebibyte per answer, 300 calls would make the program hold about 300 MiB if it read
  // them all. The limit below is 192 MiB, so that behaviour cannot pass.
  constexpr int kCalls = 300;
  // The value is used only in the block that is compiled out under the address sanitizer, hence
  // the attribute against a warning.
  [[maybe_unused]] long before = server_.peak_memory_kib();
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  // Each is answered "Command <name> not found", a mebibyte that the page leaves unread.
  const std::string call = R"({"id":1,"cmd":")" + std::string(1 << 20, 'x') + R"("})";
  // The loop ends early when a send fails, which is the sign that the server has stopped reading.
  // Reaching 300 would mean that nothing held the page back.
  int sent = 0;
  while (sent < kCalls && page.send(call)) ++sent;
  EXPECT_LT(sent, kCalls) << "every call was read";
#ifndef __SANITIZE_ADDRESS__  // its quarantine keeps freed frames: peaks tell nothing there
  EXPECT_LT(server_.peak_memory_kib() - before, 192 * 1024) << "KiB held for an unread page";
#endif
  // The stalled page is still open here, so this also checks that its unread answers do not block
  // the admission of another.
  TestSocket next;
  ASSERT_EQ(next.open(server_.port()), 101);
  ASSERT_TRUE(next.admit(server_.token()));
  next.send(R"({"id":2,"cmd":"plugin:app|version"})");
  EXPECT_EQ(next.receive(), R"({"id":2,"ok":"1.4.4"})");
}

// Arguments that are not an object leave every parameter missing; a command that takes none runs.
TEST_F(BrowserCarrier, ArgumentsThatAreNoObjectAreMissingKeys) {
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  // The array ["r1"] is not matched to parameters by position: `requestId` is still reported
  // missing. Commands without parameters answer normally for both an array and null.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":1,"cmd":"get_proxy_state","args":[]})",
       R"({"id":1,"ok":{"isRunning":false,"port":8888,"sessionCount":0,"caInstalled":false}})"},
      {R"({"id":2,"cmd":"updates_enabled","args":null})", R"({"id":2,"ok":true})"},
      {R"({"id":3,"cmd":"cancel_http_request","args":["r1"]})",
       R"({"id":3,"err":"invalid args `requestId` for command `cancel_http_request`: command cancel_http_request missing required key requestId"})"},
      {R"({"id":4,"cmd":"ws_send","args":null})",
       R"({"id":4,"err":"invalid args `connectionId` for command `ws_send`: command ws_send missing required key connectionId"})"},
      {R"({"id":5,"cmd":"plugin:event|listen","args":[]})",
       R"({"id":5,"err":"missing event name"})"},
  };
  for (const auto& [call, answer] : cases) {
    ASSERT_TRUE(page.send(call));
    EXPECT_EQ(page.receive(), answer) << call;
  }
}

// The refusal names the permissions of the window, so a command outside the table gets that text
// and not the one for an unknown command. The permitted call at the end uses the same socket,
// which the refusals have left open.
TEST_F(BrowserCarrier, PermissionTableRefusesShellCommandsOutsideIt) {
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  for (const char* name :
       {"plugin:window|set_title", "plugin:fs|read_file", "plugin:shell|execute"}) {
    page.send(Json{{"id", 1}, {"cmd", name}, {"args", Json::object()}}.dump());
    auto answer = parsed(page.receive());
    ASSERT_TRUE(answer.contains("err")) << name;
    EXPECT_EQ(
        answer["err"],
        std::string(name) + " not allowed. Command not found in the permissions of window main");
  }
  page.send(R"({"id":2,"cmd":"plugin:window|minimize","args":{"label":"main"}})");
  EXPECT_EQ(page.receive(), R"({"id":2,"ok":null})");
}

// Every name the table grants reaches a feature or a refusal that says why; none is "not found".
TEST(BrowserCarrierPermissions, EveryPermittedNameIsAnswered) {
  // The update endpoint is set to a loopback port, so a command that did use it would stay on this
  // machine.
  ServeProcess server({"--serve"}, {"QUORVELIN_UPDATE_ENDPOINT=http://127.0.0.1:1/latest.json"});
  ASSERT_TRUE(server.read_address());
  TestSocket page;
  ASSERT_EQ(page.open(server.port()), 101);
  ASSERT_TRUE(page.admit(server.token()));
  // These end, restart or reach out; their own tests cover them.
  const std::string_view kSkipped[] = {"plugin:process|exit", "plugin:process|restart",
                                       "plugin:window|close", "plugin:updater|check"};
  int id = 0;
  for (std::string_view name : config::permitted_commands()) {
    if (std::ranges::find(kSkipped, name) != std::end(kSkipped)) continue;
    page.send(Json{{"id", ++id}, {"cmd", name}, {"args", Json::object()}}.dump());
    Json answer = parsed(page.receive());
    // Ids start at 1 and a frame without an id reads as 0, so an event or a late answer to an
    // earlier call cannot pass for this one.
    ASSERT_EQ(answer.value("id", 0), id) << name << ": " << answer.dump();
    // An error is fine here, because commands that need arguments get an empty object. Just the
    // two texts meaning that a name is unknown or not permitted are ruled out.
    if (answer.contains("err")) {
      std::string error = answer["err"];
      EXPECT_FALSE(error.ends_with("not found")) << name << ": " << error;
      EXPECT_EQ(error.find("not allowed"), std::string::npos) << name << ": " << error;
    }
  }

  // These rows fix the exact answers. In the download row the channel is reported although no
  // update offer 5 exists, which shows that the arguments are checked before the offer is looked
  // up.
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"plugin:tray|new", Json::object(),
       R"({"err":"Command plugin:tray|new is not available on Linux"})"},
      {"plugin:menu|popup", Json::object(),
       R"({"err":"Command plugin:menu|popup is not available on Linux"})"},
      {"plugin:app|register_listener", Json::object(),
       R"({"err":"Command plugin:app|register_listener is not available on Linux"})"},
      {"plugin:app|shell_version", Json::object(), R"({"ok":"1.4.4"})"},
      {"plugin:window|get_all_windows", Json::object(), R"({"ok":["main"]})"},
      {"plugin:window|is_maximized", Json::object(), R"({"ok":true})"},
      {"plugin:resources|close", Json{{"rid", 99}}, R"({"err":"resource id 99 is invalid"})"},
      {"plugin:updater|install", Json{{"rid", 5}},
       R"({"err":"the update offer is no longer available"})"},
      {"plugin:updater|download", Json{{"rid", 5}, {"onEvent", "__CHANNEL__:x"}},
       R"({"err":"invalid args `onEvent` for command `download`: expected a channel"})"},
  };
  for (const auto& [name, args, expected] : cases) {
    page.send(Json{{"id", ++id}, {"cmd", name}, {"args", args}}.dump());
    Json answer = parsed(page.receive());
    // The id depends on how many permitted names ran before, so it is checked out of the
    // comparison by removing it.
    answer.erase("id");
    EXPECT_EQ(answer, Json::parse(expected)) << name;
  }
}

TEST_F(BrowserCarrier, EventsFollowTheAnswerTheyCameAfter) {
  TestSocket page;
  ASSERT_EQ(page.open(server_.port()), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  page.send(
      R"({"id":1,"cmd":"plugin:event|listen","args":{"event":"test://ping","target":{"kind":"Any"},"handler":9}})");
  auto listened = parsed(page.receive());
  ASSERT_TRUE(listened["ok"].is_number_unsigned());
  // The server chooses this number. It comes back as the `id` of each event for this listener and
  // is needed again to unlisten.
  auto listener = listened["ok"].get<std::uint64_t>();

  page.send(
      R"({"id":2,"cmd":"plugin:event|emit","args":{"event":"test://ping","payload":{"n":1}}})");
  // The order of the two reads is the point: the page that emits also listens, and it must see the
  // answer to its call before the event the call caused.
  EXPECT_EQ(page.receive(), R"({"id":2,"ok":null})");
  EXPECT_EQ(parsed(page.receive()),
            (Json{{"event", "test://ping"}, {"id", listener}, {"payload", {{"n", 1}}}}));

  page.send(R"({"id":3,"cmd":"plugin:event|listen","args":{"event":"bad name!"}})");
  EXPECT_TRUE(parsed(page.receive()).contains("err"));

  page.send(R"({"id":4,"cmd":"plugin:event|unlisten","args":{"event":"test://ping","eventId":)" +
            std::to_string(listener) + "}}");
  EXPECT_EQ(page.receive(), R"({"id":4,"ok":null})");
  page.send(R"({"id":5,"cmd":"plugin:event|emit","args":{"event":"test://ping"}})");
  EXPECT_EQ(page.receive(), R"({"id":5,"ok":null})");
  // This call serves as a marker. An event sent for the emit before it would arrive first and be
  // read in place of answer 6, so its absence is proved without waiting for a timeout.
  page.send(R"({"id":6,"cmd":"plugin:app|version"})");
  EXPECT_EQ(page.receive(), R"({"id":6,"ok":"1.4.4"})") << "no event after unlisten";
}

TEST_F(BrowserCarrier, ANewPageTakesOverFromTheOldOne) {
  TestSocket first, second;
  ASSERT_EQ(first.open(server_.port()), 101);
  ASSERT_TRUE(first.admit(server_.token()));
  ASSERT_EQ(second.open(server_.port()), 101);
  ASSERT_TRUE(second.admit(server_.token()));
  // The first page is closed with 1001 once the second has been admitted with the secret, and the
  // second goes on to have its calls answered.
  EXPECT_FALSE(first.receive());
  EXPECT_EQ(first.close_code(), 1001);
  second.send(R"({"id":1,"cmd":"plugin:app|version"})");
  EXPECT_EQ(second.receive(), R"({"id":1,"ok":"1.4.4"})");
}

TEST_F(BrowserCarrier, AssetsWithoutTheSecretAndWithTheirFallbacks) {
  // No secret is sent with these requests: the page has to load before it can open a socket and
  // present one. The host check still applies, as the 403 at the end shows.
  auto root = testing::http_get(server_.port(), "/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->status, 200);
  EXPECT_EQ(root->content_type, "text/html");
  EXPECT_NE(root->body.find("<title>Quorvelin</title>"), std::string::npos);
  EXPECT_FALSE(root->csp);
  auto route = testing::http_get(server_.port(), "/settings/members?tab=1");
  ASSERT_TRUE(route);
  EXPECT_EQ(route->status, 200);
  // An unknown route with a query gets the same bytes as the root and status 200, not a 404, so
  // the interface can handle the route itself.
  EXPECT_EQ(route->body, root->body);
  auto foreign = testing::http_get(server_.port(), "/", "evil.invalid");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
}

TEST_F(BrowserCarrier, TheScriptWorkerComesWithItsOwnPolicy) {
  // The worker's file name is taken from the embedded interface and not written out here, so a
  // rebuilt interface with another name needs no change. Without a worker the test is skipped.
  std::string worker = testing::embedded_script_worker();
  if (worker.empty()) GTEST_SKIP() << "the embedded interface has no script worker";
  auto served = testing::http_get(server_.port(), worker);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->content_type, "text/javascript");
  EXPECT_EQ(served->csp, kScriptWorkerPolicy);
  // Any other script, and a worker name that falls back to the page, go without one.
  auto other = testing::http_get(server_.port(), "/assets/scriptSandbox.worker-missing.js");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->content_type, "text/html");
  EXPECT_FALSE(other->csp);
}

TEST_F(BrowserCarrier, RestartLeavesNoListeningSocketToTheNewProcess) {
  // The port is saved because reading the next serving line replaces what the fixture knows about
  // the address.
  int old_port = server_.port();
  EXPECT_EQ(server_.listening_ports(), std::vector<int>{old_port});
  TestSocket page;
  ASSERT_EQ(page.open(old_port), 101);
  ASSERT_TRUE(page.admit(server_.token()));
  page.send(R"({"id":1,"cmd":"plugin:process|restart"})");
  // The same process runs the program again and prints a fresh address.
  ASSERT_TRUE(server_.read_address());
  // The program runs again within the same process, so a listening socket left open across that
  // step would appear here as a second port.
  EXPECT_EQ(server_.listening_ports(), std::vector<int>{server_.port()});
  TestSocket fresh;
  ASSERT_EQ(fresh.open(server_.port()), 101);
  ASSERT_TRUE(fresh.admit(server_.token()));
  server_.send_signal(SIGTERM);
  EXPECT_EQ(server_.wait_exit(), 0);
}

// Here 101 is the exit status of the process, not the handshake code used elsewhere. The first
// server stays alive until the end of the test and so keeps the port taken. A port that is no
// number ends with the same status.
TEST(BrowserCarrierStart, FixedPortInUseIsAStartFailure) {
  ServeProcess first;
  ASSERT_TRUE(first.read_address());
  ServeProcess second({"--serve", "--port", std::to_string(first.port())});
  EXPECT_EQ(second.wait_exit(), 101);
  ServeProcess bad({"--serve", "--port", "x"});
  EXPECT_EQ(bad.wait_exit(), 101);
}

}  // namespace
}  // namespace quorvelin
