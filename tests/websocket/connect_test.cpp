// Opening connections through `ws_connect`: the upgrade request on the wire, the failures and
// their texts, TLS, and what happens to an older connection under the same id.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <cctype>
#include <future>
#include <set>

#include "support/loopback_server.h"
#include "websocket/connect.h"
#include "ws_client.h"
#include "ws_test_server.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7F can have.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Accepts, then waits until the client closes or goes away.
void accept_and_hold(ScriptedPeer& peer) {
  peer.accept();
  peer.wait_until_gone();
}

TEST(WsConnect, SendsOnlyTheGeneratedFieldsAndReportsOpen) {
  WsTestServer server(accept_and_hold);
  HeadlessBackend backend;
  // The fragment is there to be left out: the request target checked below ends with the query.
  Answer answer = ws_connect(backend, "c1", server.url("/chat?room=1#frag"));
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(next_ws_event(backend, "c1"), (WsSeen{"open", "101 Switching Protocols"}));

  auto handshake = server.handshakes().at(0);
  EXPECT_EQ(handshake.method, "GET");
  EXPECT_EQ(handshake.target, "/chat?room=1");
  // Field names are case-insensitive, so they are compared in lower case. The set must match
  // exactly, so a sixth field added by the client fails the test as surely as a missing one.
  std::set<std::string> names;
  for (const auto& field : handshake.headers) names.insert(lower(field.first));
  EXPECT_EQ(names, (std::set<std::string>{"host", "upgrade", "connection", "sec-websocket-key",
                                          "sec-websocket-version"}));
  EXPECT_EQ(handshake.values("Host").at(0), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(handshake.values("Sec-WebSocket-Version").at(0), "13");
  EXPECT_EQ(handshake.values("Sec-WebSocket-Key").at(0).size(), 24u);  // 16 bytes in Base64
  ws_disconnect(backend, "c1");
  EXPECT_EQ(next_ws_event(backend, "c1"), (WsSeen{"close", "Closed by client"}));
}

TEST(WsConnect, UserFieldsReplaceGeneratedOnesAndEachOther) {
  WsTestServer server(accept_and_hold);
  HeadlessBackend backend;
  std::string host = "127.0.0.1:" + std::to_string(server.port());
  // X-Token is given twice in different case: the later value must replace the earlier one, and
  // its inner tab must arrive unchanged. The host given here must likewise replace the generated
  // one, and an empty value must still be sent as a field.
  Answer answer = ws_connect(backend, "c", server.url(),
                             {{"X-Token", "first"},
                              {"x-token", "second\tvalue"},
                              {"host", host},
                              {"Origin", "https://app.invalid"},
                              {"X-Empty", ""}});
  ASSERT_TRUE(answer.ok) << answer.error();
  auto handshake = server.handshakes().at(0);
  // The whole list of values is compared, so a field sent twice would fail even if one of the two
  // were right.
  EXPECT_EQ(handshake.values("X-Token"), std::vector<std::string>{"second\tvalue"});
  EXPECT_EQ(handshake.values("Host"), std::vector<std::string>{host});
  EXPECT_EQ(handshake.values("Origin"), std::vector<std::string>{"https://app.invalid"});
  EXPECT_EQ(handshake.values("X-Empty"), std::vector<std::string>{""});
}

TEST(WsConnect, AUserKeyIsSentAndTheAnswerCheckedAgainstIt) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  // Accepts (the answer computed from the key received) and says hello at once, so the first
  // frame may come in one read with the answer.
  WsTestServer server([](ScriptedPeer& peer) {
    peer.accept();
    peer.send_text("hello");
    // Hands what the server received to the test, which waits for it with wait_note() instead of
    // guessing when the frame has arrived.
    peer.note(peer.receive().data);
    peer.wait_until_gone();
  });
  // Answers with an accept value of another key.
  WsTestServer wrong_accept([](ScriptedPeer& peer) {
    peer.answer_raw(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n");
  });
  HeadlessBackend backend;
  Answer answer = ws_connect(backend, "c", server.url(), {{"sec-websocket-key", key}});
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(server.handshakes().at(0).values("Sec-WebSocket-Key"), std::vector<std::string>{key});
  // The open event must come before the message, even when both reached the client in a single
  // read.
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"message", "hello"}));
  ASSERT_TRUE(ws_send(backend, "c", "back").ok);
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"sent", "back"}));
  EXPECT_EQ(server.wait_note(), "back");
  ws_disconnect(backend, "c");
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"close", "Closed by client"}));

  // This server's accept value is fixed and does not belong to the key sent, so the opening must
  // fail although the status is 101.
  Answer refused = ws_connect(backend, "w", wrong_accept.url(), {{"Sec-WebSocket-Key", key}});
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error().starts_with("Connection failed: WebSocket protocol error: "))
      << refused.error();
  EXPECT_NE(refused.error().find("Sec-WebSocket-Accept"), std::string::npos) << refused.error();
}

TEST(WsConnect, RefusedOpeningsFailWithTheirReasonAndLeaveNothingBehind) {
  // The phrase on the wire is deliberately not the registered one. The expected error says Not
  // Found, so the text must come from the status code and not from the server's answer.
  WsTestServer not_found([](ScriptedPeer& peer) {
    peer.answer_raw("HTTP/1.1 404 Whatever\r\nContent-Length: 0\r\n\r\n");
  });
  // Answers with the status its path names, under a reason phrase of its own.
  WsTestServer odd_status([](ScriptedPeer& peer) {
    // Dropping the slash turns the target /425 into the status 425, so one server serves all the
    // odd codes.
    peer.answer_raw("HTTP/1.1 " + peer.handshake().target.substr(1) +
                    " Odd\r\nContent-Length: 0\r\n\r\n");
  });
  WsTestServer bad_upgrade([](ScriptedPeer& peer) {
    peer.answer_raw(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: d3Jvbmc=\r\n\r\n");
  });
  struct Case {
    std::string url;
    Headers headers;
    std::string error;  // a prefix where the rest is the lower layer's wording
  };
  std::string refused = "ws://127.0.0.1:" + std::to_string(unused_port()) + "/";
  // The rows fail at different stages: the server's answer, the TCP connect, the URL, and the
  // header list. The last two point at a working server but must be refused before any connection
  // is made, which the handshake count at the end confirms.
  const std::vector<Case> cases = {
      {not_found.url(), {}, "Connection failed: HTTP error: 404 Not Found"},
      {odd_status.url("/299"), {}, "Connection failed: HTTP error: 299 <unknown status code>"},
      {odd_status.url("/425"), {}, "Connection failed: HTTP error: 425 Too Early"},
      {odd_status.url("/444"), {}, "Connection failed: HTTP error: 444 <unknown status code>"},
      {odd_status.url("/499"), {}, "Connection failed: HTTP error: 499 <unknown status code>"},
      {odd_status.url("/599"), {}, "Connection failed: HTTP error: 599 <unknown status code>"},
      {bad_upgrade.url(), {}, "Connection failed: WebSocket protocol error: "},
      {refused, {}, "Connection failed: IO error: Connection refused"},
      {"http://127.0.0.1:1/", {}, "Connection failed: URL error: URL scheme not supported"},
      {"https://example.invalid/", {}, "Connection failed: URL error: URL scheme not supported"},
      {"/chat", {}, "Invalid WebSocket URL: URL error: No host name in the URL"},
      {"mailto:a@b", {}, "Invalid WebSocket URL: URL error: No host name in the URL"},
      {not_found.url(), {{"Bad Name", "x"}}, "Invalid header name: Bad Name"},
      {not_found.url(), {{"X-Line", "a\nb"}}, "Invalid value for header X-Line"},
  };
  HeadlessBackend backend;
  // Every row uses the same id, so the refused send after each one shows that a failed opening
  // leaves no connection registered under it.
  for (const Case& c : cases) {
    Answer answer = ws_connect(backend, "c", c.url, c.headers);
    ASSERT_FALSE(answer.ok) << c.url;
    // Compares only as many characters as the row gives, which lets a row leave out wording that
    // belongs to a lower layer.
    EXPECT_EQ(answer.error().substr(0, c.error.size()), c.error) << c.url;
    EXPECT_EQ(ws_send(backend, "c", "x").error(), "Not connected") << c.url;
  }
  // A failed opening is reported only in the answer to the call, never as an event.
  EXPECT_TRUE(backend.events().empty());
  // The refused header lists never reached the network.
  EXPECT_EQ(not_found.handshakes().size(), 1u);
}

TEST(WsConnect, TlsIsVerifiedAgainstTheTrustStoreAndTheHostName) {
  WsTestServer trusted(
      [](ScriptedPeer& peer) {
        peer.accept();
        peer.send_text("over tls");
        peer.receive();
      },
      WsTestServer::Transport::Tls);
  WsTestServer wrong_name(accept_and_hold, WsTestServer::Transport::Tls, Pki::Leaf::WronglyNamed);
  WsTestServer untrusted(accept_and_hold, WsTestServer::Transport::Tls, Pki::Leaf::Untrusted);
  HeadlessBackend backend;

  // One certificate has to serve both the address and the name, so each is used as the host of its
  // own connection. The host also serves as the connection id, which keeps the events of the two
  // apart.
  for (std::string host : {"127.0.0.1", "localhost"}) {
    std::string url = "wss://" + host + ":" + std::to_string(trusted.port()) + "/";
    Answer answer = ws_connect(backend, host, url);
    ASSERT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(next_ws_event(backend, host), (WsSeen{"open", "101 Switching Protocols"}));
    EXPECT_EQ(next_ws_event(backend, host), (WsSeen{"message", "over tls"}));
    ws_disconnect(backend, host);
    EXPECT_EQ(next_ws_event(backend, host), (WsSeen{"close", "Closed by client"}));
  }
  for (const WsTestServer* server : {&wrong_name, &untrusted}) {
    Answer answer = ws_connect(backend, "bad", server->url());
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error().rfind("Connection failed: TLS error: ", 0), 0u) << answer.error();
  }
  // A plain server does not speak TLS.
  WsTestServer plain(accept_and_hold);
  Answer answer =
      ws_connect(backend, "plain", "wss://127.0.0.1:" + std::to_string(plain.port()) + "/");
  ASSERT_FALSE(answer.ok);
  // Only the common prefix is checked here, since this failure may be worded differently from a
  // rejected certificate.
  EXPECT_EQ(answer.error().rfind("Connection failed: ", 0), 0u) << answer.error();
}

// Holds the opening request unanswered until the test ends.
void never_answer(ScriptedPeer& peer) {
  peer.note("request");
  peer.wait_until_gone();
}

TEST(WsConnect, DisconnectWhileOpeningCancelsTheOpening) {
  WsTestServer silent(never_answer);
  HeadlessBackend backend;
  // ws_connect does not return until the opening has ended, so it needs a thread of its own while
  // this one disconnects.
  auto pending =
      std::async(std::launch::async, [&] { return ws_connect(backend, "c", silent.url()); });
  // Waits until the request has reached the server. Without this, the disconnect could run before
  // the opening had begun and find nothing to cancel.
  ASSERT_EQ(silent.wait_note(), "request");
  EXPECT_EQ(ws_send(backend, "c", "too early").error(), "Not connected");
  EXPECT_TRUE(ws_disconnect(backend, "c").ok);
  // The server never answers, so a result within five seconds can only come from the opening being
  // given up.
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  Answer answer = pending.get();
  EXPECT_EQ(answer.error(), "Connection failed: IO error: Operation canceled");
  // No close event may follow, because the connection was never reported open.
  EXPECT_FALSE(next_ws_event(backend, "c", 200ms));
  EXPECT_EQ(ws_send(backend, "c", "x").error(), "Not connected");
}

TEST(WsConnect, ANewerConnectUnderTheSameIdCancelsAnOpeningOne) {
  WsTestServer silent(never_answer);
  WsTestServer live(accept_and_hold);
  HeadlessBackend backend;
  auto first =
      std::async(std::launch::async, [&] { return ws_connect(backend, "c", silent.url()); });
  ASSERT_EQ(silent.wait_note(), "request");
  // The first opening is known to be waiting at its server here, so this call meets an entry still
  // being opened under the same id.
  ASSERT_TRUE(ws_connect(backend, "c", live.url()).ok);
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.get().error(), "Connection failed: IO error: Operation canceled");
  // The canceled opening must not take the newer connection's entry with it as it ends: the open
  // event and the send below both belong to the live one.
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  EXPECT_TRUE(ws_send(backend, "c", "still here").ok);
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"sent", "still here"}));
}

TEST(WsConnect, OpeningIsBoundedInTime) {
  WsTestServer silent(never_answer);
  boost::asio::io_context io;
  // Uses the lower layer directly, where the time limit is a parameter and can be made short
  // enough for a test.
  auto request = websocket::build_handshake_request(silent.url(), {});
  ASSERT_TRUE(request);
  std::promise<std::string> outcome;
  auto opening = websocket::open_connection(
      boost::asio::make_strand(io), std::move(*request),
      [&](Expected<websocket::OpenConnection> result) {
        outcome.set_value(result ? "open" : result.error());
      },
      150ms);
  // Runs the handler on this thread and returns early once no work is left, so the five seconds
  // are only an upper bound.
  io.run_for(5s);
  auto future = outcome.get_future();
  // A zero wait is enough: the handler has either run inside run_for or will not run at all.
  ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(future.get(), "Connection failed: IO error: Connection timed out");
}

TEST(WsConnect, AConnectClosesTheOlderConnectionEvenWhenItFails) {
  WsTestServer first(accept_and_hold);
  HeadlessBackend backend;
  ASSERT_TRUE(ws_connect(backend, "c", first.url()).ok);
  ASSERT_EQ(next_ws_event(backend, "c"), (WsSeen{"open", "101 Switching Protocols"}));
  // This URL fails before anything is sent, yet the older connection under the id must still be
  // closed. The events and the refused send below show that neither connection remains.
  Answer answer = ws_connect(backend, "c", "/no/host");
  EXPECT_EQ(answer.error(), "Invalid WebSocket URL: URL error: No host name in the URL");
  EXPECT_EQ(next_ws_event(backend, "c"), (WsSeen{"close", "Closed by client"}));
  EXPECT_EQ(ws_send(backend, "c", "x").error(), "Not connected");
}

}  // namespace
}  // namespace quorvelin::testing
