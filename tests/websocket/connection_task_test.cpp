// An open connection's task: what arrives, what is sent, and how the connection ends.

#include <gtest/gtest.h>

#include <thread>

#include "ws_client.h"
#include "ws_test_server.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Takes the list by value so that it can put the open event in front: a list holding only a close
// becomes open, then close.
std::vector<WsSeen> open_then(std::vector<WsSeen> rest) {
  rest.insert(rest.begin(), {"open", "101 Switching Protocols"});
  return rest;
}

// A server's close frame made by hand (unmasked), so the test decides what the server does next.
std::string close_frame(unsigned code, const std::string& reason) {
  // The first byte marks a final close frame, the second is the payload length, and the code
  // follows with its high byte first: 1001 is 0x03E9, so 0x03 then 0xE9. Two is added to the
  // length for the code. The one-byte length form holds at most 125, so a reason may have at most
  // 123 bytes.
  std::string frame = {'\x88', static_cast<char>(2 + reason.size()), static_cast<char>(code >> 8),
                       static_cast<char>(code & 0xff)};
  return frame + reason;
}

TEST(WsConnection, EachWayOfEndingHasItsReason) {
  struct Case {
    std::string name;
    Script script;
    std::vector<WsSeen> events;
  };
  // An orderly close gives a single close event with the code and reason the server sent. A reset
  // gives an error event first, while a plain end of the stream gives only the close.
  const std::vector<Case> cases = {
      {"close 1000 with a reason",
       [](ScriptedPeer& p) {
         p.accept();
         p.close(1000, "bye now");
       },
       open_then({{"close", "Closed by server (1000): bye now"}})},
      {"close 1001 without a reason",
       [](ScriptedPeer& p) {
         p.accept();
         p.close(1001, "");
       },
       open_then({{"close", "Closed by server (1001)"}})},
      {"close frame and the connection dropped at once",
       [](ScriptedPeer& p) {
         p.accept();
         p.write_raw(close_frame(1001, "going"));
         p.end();
       },
       open_then({{"close", "Closed by server (1001): going"}})},
      {"empty close frame",
       [](ScriptedPeer& p) {
         p.accept();
         p.close_without_code();
       },
       open_then({{"close", "Closed by server"}})},
      // These two give the client time to take the whole upgrade answer first.
      {"end without close frame",
       [](ScriptedPeer& p) {
         p.accept();
         std::this_thread::sleep_for(200ms);
         p.end();
       },
       open_then({{"close", "Connection lost"}})},
      {"reset",
       [](ScriptedPeer& p) {
         p.accept();
         std::this_thread::sleep_for(200ms);
         p.reset();
       },
       open_then({{"error", "IO error: Connection reset by peer"}, {"close", "Connection lost"}})},
  };
  HeadlessBackend backend;
  for (const Case& c : cases) {
    WsTestServer server(c.script);
    ASSERT_TRUE(ws_connect(backend, c.name, server.url()).ok) << c.name;
    EXPECT_EQ(ws_events_until_close(backend, c.name), c.events) << c.name;
    // The close must be the last event, so a second close or a late error would show up here.
    EXPECT_FALSE(next_ws_event(backend, c.name, 100ms)) << c.name;
    EXPECT_EQ(ws_send(backend, c.name, "late").error(), "Not connected") << c.name;
  }
}

// A server that sends its close frame and keeps the connection open: the end is reported as the
// frame arrives, sends are refused from then on, and the socket is closed soon after.
TEST(WsConnection, AServersCloseFrameEndsTheConnectionAtOnce) {
  WsTestServer server([](ScriptedPeer& p) {
    p.accept();
    p.write_raw(close_frame(1000, "bye"));
    p.wait_until_gone();
    p.note("gone");
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", server.url()).ok);
  ASSERT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  // The server holds the connection open, so an event within one second must have been triggered
  // by the frame itself.
  EXPECT_EQ(next_ws_event(backend, "c", 1s), (WsSeen{"close", "Closed by server (1000): bye"}));
  const auto reported = std::chrono::steady_clock::now();
  // Sends must already be refused when the close event is seen, not only once the socket is gone.
  EXPECT_EQ(ws_send(backend, "c", "too late").error(), "Not connected");
  EXPECT_EQ(server.wait_note(5s), "gone") << "the socket stayed open";
  // Timed from the close event, because the server's note comes only after the client has let go
  // of the socket.
  EXPECT_LT(std::chrono::steady_clock::now() - reported, 3s);
  EXPECT_FALSE(next_ws_event(backend, "c", 100ms));
}

// Codes a server may send are 1000-4999 without the reserved ones; any other is a protocol
// error, reported like any other read error.
TEST(WsConnection, CloseCodeOutsideTheAllowedRangesIsAProtocolError) {
  const std::vector<WsSeen> refused = {
      {"error", "WebSocket protocol error: The WebSocket close frame reason code was invalid"},
      {"close", "Connection lost"}};
  struct Case {
    unsigned code;
    bool allowed;
  };
  // The rows sit on the edges of the ranges: 1016 and 2999 are refused but 3000 is allowed, 4999
  // is allowed but 5000 is not. Inside the low range, 1004, 1005, 1006 and 1015 are reserved, and
  // 65535 is the largest value the two-byte field can hold.
  const std::vector<Case> cases = {
      {999, false},  {1000, true}, {1003, true}, {1004, false}, {1005, false},
      {1006, false}, {1007, true}, {1013, true}, {1015, false}, {1016, false},
      {2999, false}, {3000, true}, {4999, true}, {5000, false}, {65535, false},
  };
  HeadlessBackend backend;
  for (const Case& c : cases) {
    const std::string id = "code " + std::to_string(c.code);
    WsTestServer server([code = c.code](ScriptedPeer& p) {
      p.accept();
      p.close(code, "why");
    });
    ASSERT_TRUE(ws_connect(backend, id, server.url()).ok) << id;
    auto expected =
        open_then(c.allowed ? std::vector<WsSeen>{{"close", "Closed by server (" +
                                                                std::to_string(c.code) + "): why"}}
                            : refused);
    EXPECT_EQ(ws_events_until_close(backend, id), expected) << id;
  }
}

// A frame the protocol forbids, from a server that then keeps the connection open: the error is
// reported as the frame arrives, not when the server lets go, and sends are refused from then on.
TEST(WsConnection, AProtocolErrorEndsTheConnectionAtOnce) {
  // The first frame has opcode 3, which has no meaning in the protocol. The second is a text frame
  // with the mask bit set: 0x82 is that bit plus length 2, followed by four mask bytes and two of
  // payload, though a server must not mask. The explicit length keeps the NUL byte of the first.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"reserved opcode", std::string("\x83\x00", 2)},
      {"masked frame", std::string("\x81\x82\x01\x02\x03\x04hi", 8)},
  };
  HeadlessBackend backend;
  for (const auto& [name, frame] : cases) {
    WsTestServer server([frame](ScriptedPeer& p) {
      p.accept();
      p.write_raw(frame);
      p.wait_until_gone();
      p.note("gone");
    });
    ASSERT_TRUE(ws_connect(backend, name, server.url()).ok) << name;
    ASSERT_EQ(next_ws_event(backend, name), (WsSeen{"open", "101 Switching Protocols"})) << name;
    auto error = next_ws_event(backend, name, 1s);
    // Stops the test if no event came, because the next lines read through the optional.
    ASSERT_TRUE(error) << name << ": nothing reported while the server holds the connection";
    EXPECT_EQ(error->first, "error") << name;
    EXPECT_EQ(error->second.rfind("WebSocket protocol error: ", 0), 0u) << error->second;
    EXPECT_EQ(next_ws_event(backend, name, 1s), (WsSeen{"close", "Connection lost"})) << name;
    // Only the refusal is checked, not its wording.
    EXPECT_FALSE(ws_send(backend, name, "lost?").ok) << name;
    EXPECT_EQ(server.wait_note(3s), "gone") << name << ": the socket stayed open";
  }
}

TEST(WsConnection, TextAndBinaryArriveAndPingsAreAnsweredSilently) {
  WsTestServer server([](ScriptedPeer& p) {
    p.accept();
    p.send_text("h\xc3\xa9llo");
    p.ping();
    p.send_binary(std::string("\x00\xfb\xff", 3));
    p.send_binary("");
    p.send_text("");
    // Receiving the client's text also takes in the pong sent before it, so the count in the note
    // is already final.
    Received reply = p.receive();  // the pong was seen on the way
    p.note(reply.data + " after " + std::to_string(p.pongs_seen()) + " pong");
    p.receive();
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", server.url()).ok);
  std::vector<WsSeen> seen;
  // Five events are the open and four messages; the ping must add none. A missing event becomes an
  // empty pair, so the comparison below fails and prints the list instead of reading an empty
  // optional.
  for (int i = 0; i < 5; ++i) seen.push_back(next_ws_event(backend, "c").value_or(WsSeen{}));
  // Binary data is reported in Base64: the bytes 00 FB FF become APv/. Empty messages must still
  // be reported, each with its own kind.
  EXPECT_EQ(
      seen,
      open_then(
          {{"message", "h\xc3\xa9llo"}, {"binary", "APv/"}, {"binary", ""}, {"message", ""}}));
  ASSERT_TRUE(ws_send(backend, "c", "ack").ok);
  EXPECT_EQ(server.wait_note(), "ack after 1 pong");
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"sent", "ack"}));
}

TEST(WsConnection, SendsGoOutInOrderEachReportedAfterItsWrite) {
  WsTestServer server([](ScriptedPeer& p) {
    p.accept();
    std::string got;
    for (int i = 0; i < 3; ++i) got += p.receive().data + ";";
    p.note(got);
    p.receive();
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", server.url()).ok);
  for (std::string text : {"one", "two", "three"}) ASSERT_TRUE(ws_send(backend, "c", text).ok);
  EXPECT_EQ(server.wait_note(), "one;two;three;");
  // Nothing closes this connection, so the short wait is what ends the collecting, and the
  // expected list has no close event.
  EXPECT_EQ(ws_events_until_close(backend, "c", 300ms),
            open_then({{"sent", "one"}, {"sent", "two"}, {"sent", "three"}}));
}

TEST(WsConnection, DisconnectSendsAnEmptyCloseFrameAndNothingAfterIt) {
  WsTestServer server([](ScriptedPeer& p) {
    p.accept();
    Received close = p.receive();
    // A close frame without a payload is noted as code 0 with an empty reason, which is what the
    // test expects from a disconnect.
    p.note(close.kind == Received::Kind::Close
               ? "close " + std::to_string(close.code) + " [" + close.data + "]"
               : "not a close");
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", server.url()).ok);
  ASSERT_TRUE(ws_disconnect(backend, "c").ok);
  // Queued after the close: never carried out.
  ws_send(backend, "c", "after close");
  ws_disconnect(backend, "c");
  EXPECT_EQ(ws_events_until_close(backend, "c"), open_then({{"close", "Closed by client"}}));
  EXPECT_EQ(server.wait_note(), "close 0 []");
  EXPECT_FALSE(next_ws_event(backend, "c", 200ms));
  EXPECT_EQ(ws_send(backend, "c", "x").error(), "Not connected");
  // Disconnecting succeeds even when the id has already ended or was never used, so a caller need
  // not check first.
  EXPECT_TRUE(ws_disconnect(backend, "c").ok);
  EXPECT_TRUE(ws_disconnect(backend, "never-connected").ok);
}

TEST(WsConnection, AFailedSendEndsTheConnectionWithOnlyClose) {
  WsTestServer server([](ScriptedPeer& p) {
    p.accept();
    // Reads nothing, so the client's large write stalls; then the connection is reset under it.
    std::this_thread::sleep_for(1s);
    p.reset();
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", server.url()).ok);
  ASSERT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  // Eight MiB (8 << 20 bytes) is meant to be more than the sockets can buffer while the server
  // reads nothing, so the write is still under way at the reset.
  Answer queued = ws_send(backend, "c", std::string(8 << 20, 'x'));
  // Success here means only that the message was queued; the failure is reported later as an
  // event.
  ASSERT_TRUE(queued.ok) << queued.json;
  auto events = ws_events_until_close(backend, "c");
  // Exactly one event is allowed: no sent, because the write did not finish, and no separate
  // error, because the close event carries the reason.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "close");
  EXPECT_EQ(events[0].second.rfind("Send failed: IO error: ", 0), 0u) << events[0].second;
}

TEST(WsConnection, AnOlderTaskEndingLeavesTheNewerConnectionRegistered) {
  WsTestServer older([](ScriptedPeer& p) {
    p.accept();
    p.receive();
  });
  WsTestServer newer([](ScriptedPeer& p) {
    p.accept();
    p.note("newer got " + p.receive().data);
    p.receive();
  });
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", older.url()).ok);
  ASSERT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  // Replaces the older connection under the same id while its task is still running, so that task
  // ends after the newer entry may already be in place.
  ASSERT_TRUE(ws_connect(backend, "c", newer.url()).ok);
  // The older close and the newer open are not ordered against each other.
  std::vector<WsSeen> both{next_ws_event(backend, "c").value_or(WsSeen{}),
                           next_ws_event(backend, "c").value_or(WsSeen{})};
  // Sorting removes the dependence on arrival order: close sorts before open, which matches the
  // expected list.
  std::ranges::sort(both);
  EXPECT_EQ(both, (std::vector<WsSeen>{{"close", "Closed by client"},
                                       {"open", "101 Switching Protocols"}}));
  // If the older task removed the entry by id alone as it ended, this send would be refused, so a
  // delivered message shows that the newer connection is still registered.
  ASSERT_TRUE(ws_send(backend, "c", "hello").ok);
  EXPECT_EQ(newer.wait_note(), "newer got hello");
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"sent", "hello"}));
}

}  // namespace
}  // namespace quorvelin::testing
