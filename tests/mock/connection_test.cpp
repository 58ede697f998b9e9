// What a mock connection accepts on the wire: request framing, and the limits that keep one
// client from holding the server.

#include <gtest/gtest.h>

#include <ctime>

#include "mock/body_budget.h"
#include "mock/connection/connection.h"
#include "mock_test_support.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

const std::string kSmuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";

// The length matches the two bytes of the body, so the reply is complete in itself, and the close
// keeps each exchange on a connection of its own.
const std::string kUpstreamReply =
    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nup";

// A server without routes, so that every request it reads is passed on to `upstream`.
std::uint16_t start_passing_on(HeadlessBackend& backend, const RecordingUpstream& upstream) {
  return start_server(backend,
                      Json{{"id", "f"},
                           {"proxyEnabled", true},
                           {"proxyTarget", "http://127.0.0.1:" + std::to_string(upstream.port())}});
}

// When no line end has arrived, find gives npos and the whole text comes back. An empty read thus
// compares as an empty line and fails the check instead of throwing.
std::string status_line(const std::string& bytes) {
  return bytes.substr(0, bytes.find("\r\n"));
}

TEST(MockFraming, AmbiguousBodiesAre400AndCloseWithoutReachingTheTarget) {
  RecordingUpstream upstream(kUpstreamReply);
  HeadlessBackend backend;
  std::uint16_t port = start_passing_on(backend, upstream);
  // Each head leaves the end of its body in doubt; what follows it is a second request that a
  // lenient reader would serve, and pass on, as if the client had sent it.
  const char* heads[] = {
      "Transfer-Encoding: identity\r\n",
      "Transfer-Encoding: xchunked\r\n",
      "Transfer-Encoding: chunked, gzip\r\n",
      "Transfer-Encoding: chunked, chunked\r\n",
      "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n",
      "Transfer-Encoding: ,\r\n",
      "Transfer-Encoding: identity\r\nContent-Length: 0\r\n",
      "Transfer-Encoding: chunked\r\nContent-Length: 0\r\n",
      "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n",
      "Content-Length: 0, 5\r\n",
      "Content-Length: 0\r\nContent-Length: 5\r\n",
      "Content-Length: abc\r\n",
      "Content-Length: -1\r\n",
  };
  for (const char* head : heads) {
    RawClient client(port);
    // The five bytes 0, CR, LF, CR, LF after the head are an empty chunked body and also a body of
    // length 5. Under either reading the second request starts exactly where they end, while a
    // length of 0 leaves them in front of it.
    client.send(std::string("POST /a HTTP/1.1\r\nHost: x\r\n") + head + "\r\n0\r\n\r\n" +
                kSmuggled);
    // The condition never holds, so the first response does not end the read, and a second one
    // sent within the two seconds would be counted below.
    std::string bytes = client.read_until([](const std::string&) { return false; }, 2s);
    EXPECT_EQ(status_line(bytes), "HTTP/1.1 400 Bad Request") << head;
    EXPECT_EQ(count_responses(bytes), 1u) << head << bytes;
    EXPECT_NE(bytes.find("Connection: close"), std::string::npos) << head;
  }
  EXPECT_TRUE(upstream.requests().empty());
  // No log event may come either, for the refused head or for the request behind it.
  EXPECT_FALSE(backend.wait_event("mock://log", 100ms));
}

TEST(MockFraming, SoundBodiesStillPassWhole) {
  RecordingUpstream upstream(kUpstreamReply);
  HeadlessBackend backend;
  std::uint16_t port = start_passing_on(backend, upstream);
  // Each request carries the body abc. The coding name counts in any letter case, and a length
  // repeated with the same value, in one field or in two, is still one length.
  const std::string requests[] = {
      "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
      "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3, 3\r\n\r\nabc",
      "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
  };
  for (const std::string& request : requests) {
    RawClient client(port);
    client.send(request);
    std::string bytes = client.read_until([](const std::string& b) { return count_responses(b); });
    EXPECT_EQ(status_line(bytes), "HTTP/1.1 200 OK") << request;
  }
  auto seen = upstream.requests();
  // The sizes have to agree before the bodies are compared, or a request that never reached the
  // target would go unnoticed in the loop.
  ASSERT_EQ(seen.size(), std::size(requests));
  for (const auto& request : seen) EXPECT_EQ(request.body, "abc");
}

TEST(MockFraming, DeclaredBodyOverTheLimitGets413) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "big"}});
  RawClient client(port);
  // About 2 GB are declared and no body byte is sent, so the answer can only come from the
  // declared length.
  client.send("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000000\r\n\r\n");
  std::string bytes = client.read_until([](const std::string& b) { return count_responses(b); });
  EXPECT_EQ(status_line(bytes), "HTTP/1.1 413 Payload Too Large");
  // The body was refused unread, so the connection cannot be used again: bytes of that body would
  // be taken for the next request.
  EXPECT_TRUE(client.closed_within(2s));
}

TEST(MockFraming, BodiesBeyondTheirRoutesBoundAre413BeforeTheyAreRead) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(backend, Json{{"id", "c"},
                                                  {"routes",
                                                   {Json{{"id", "items"},
                                                         {"enabled", true},
                                                         {"path", "/items"},
                                                         {"kind", "crud"},
                                                         {"crudData", "[]"}}}}});
  const auto answered = [](const std::string& bytes) { return count_responses(bytes) > 0; };
  {
    RawClient client(port);  // the body announced and never sent
    client.send("POST /items HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n");
    EXPECT_EQ(status_line(client.read_until(answered, 2s)), "HTTP/1.1 413 Payload Too Large");
  }
  {
    RawClient client(port);
    // A chunked request announces no total, so the bound can only be met while the body is
    // arriving, unlike the declared length above.
    client.send("PUT /items/1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    // The chunk size is hexadecimal: 100000 is 1,048,576, the same as 1 << 20, so each piece
    // carries 1 MiB of body.
    const std::string piece = "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";
    // All 64 pieces would make 64 MiB. The loop must end early because a send fails, and the
    // answer has to be readable even after that.
    int sent = 0;
    while (sent < 64 && client.try_send(piece)) ++sent;
    EXPECT_LT(sent, 64) << "reading stopped past 16 MiB";
    EXPECT_EQ(status_line(client.read_until(answered, 2s)), "HTTP/1.1 413 Payload Too Large");
  }
  HttpCall small;
  small.method = "POST";
  small.url = base_url(port) + "/items";
  small.body = R"({"name":"a"})";
  small.headers = {"Content-Type: application/json"};
  EXPECT_EQ(http_call(small).status, 201) << "a body within the bound";
}

TEST(MockFraming, BodiesOfUnknownLengthAreHeldWithoutACopyAsTheyGrow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "b"}, {"routes", {route("r", "POST", "/up", response("a", 200, "ok"))}}});
  const std::size_t size = std::size_t{32} << 20;
  std::string chunked = "POST /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string piece = "100000\r\n" + std::string(1 << 20, 'x') + "\r\n";
  // Adds 32 pieces of 1 MiB each; the zero chunk after the loop ends the body.
  for (std::size_t sent = 0; sent < size; sent += 1 << 20) chunked += piece;
  chunked += "0\r\n\r\n";
  HttpCall http2;
  http2.method = "POST";
  http2.url = base_url(port) + "/up";
  http2.body = std::string(size, 'x');  // HTTP/2 frames announce no length of the whole
  http2.http2 = true;
  http2.timeout = 60s;
  // A buffer that doubles holds its old bytes and their copy at once: 60 MiB on the way here.
  const std::size_t most = size + (std::size_t{16} << 20);
  {
    reset_peak_resident();
    // Both request bodies are already built here, so their memory belongs to the baseline. The
    // peak may then rise by less than 48 MiB: the 32 MiB body and 16 MiB to spare, which a
    // doubling buffer's 60 MiB would exceed.
    const std::size_t before = resident_bytes();
    RawClient client(port);
    client.send(chunked);
    std::string bytes =
        client.read_until([](const std::string& b) { return count_responses(b) > 0; }, 30s);
    EXPECT_EQ(status_line(bytes), "HTTP/1.1 200 OK");
    EXPECT_LT(peak_resident_bytes(), before + most)
        << (peak_resident_bytes() - before) / (1 << 20) << " MiB more, chunked";
  }
  {
    reset_peak_resident();
    // The baseline is taken again, so memory still resident after the chunked run is not charged
    // to the HTTP/2 one.
    const std::size_t before = resident_bytes();
    EXPECT_EQ(http_call(http2).status, 200);
    EXPECT_LT(peak_resident_bytes(), before + most)
        << (peak_resident_bytes() - before) / (1 << 20) << " MiB more, HTTP/2";
  }
}

TEST(MockFraming, BodiesInTinyChunksCostWhatTheirBytesCost) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "b"}, {"routes", {route("r", "POST", "/up", response("a", 200, "ok"))}}});
  const std::size_t chunks = 200'000;
  std::string chunked = "POST /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Each chunk takes six bytes on the wire for one byte of body, so 200,000 of them make 1,200,000
  // bytes.
  for (std::size_t i = 0; i < chunks; ++i) chunked += "1\r\nx\r\n";
  chunked += "0\r\n\r\n";
  // The body here is as long as the entire chunked request, framing included, so both requests
  // give the server about the same number of bytes to read.
  const std::string whole =
      "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(chunked.size()) +
      "\r\n\r\n" + std::string(chunked.size(), 'x');
  auto cost = [&](const std::string& request) {
    // Processor time is measured rather than elapsed time, so waiting on the socket adds next to
    // nothing. The client's own work is counted in both runs.
    const std::clock_t start = std::clock();  // of the whole process, the server's threads too
    RawClient client(port);
    client.send(request);
    std::string bytes =
        client.read_until([](const std::string& b) { return count_responses(b) > 0; }, 30s);
    EXPECT_EQ(status_line(bytes), "HTTP/1.1 200 OK");
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  };
  cost(whole);  // warms the route
  const double with_length = cost(whole);
  // With 0.01 s for the plain request, the chunked one may take 20 * 0.01 + 0.25 = 0.45 s. The
  // fixed part keeps the check steady when the plain cost is close to zero.
  const double in_chunks = cost(chunked);
  // A turn of the read loop per chunk cost seconds here.
  EXPECT_LT(in_chunks, 20 * with_length + 0.25) << in_chunks << " s against " << with_length;
}

TEST(MockFraming, HeadsOverWhatTheParserHoldsGet431) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend, Json{{"id", "h"}, {"routes", {route("r", "GET", "/a", response("a", 200, "ok"))}}});
  struct Case {
    const char* name;
    std::string fields;
    const char* status;
  };
  const Case cases[] = {
      {"a field value at the field limit", "X-Big: " + std::string(65'533, 'v') + "\r\n",
       "HTTP/1.1 200 OK"},
      {"a 100 KB field value", "X-Big: " + std::string(100'000, 'v') + "\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a 100 KB field name", std::string(100'000, 'n') + ": v\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"many fields over the head limit",
       [] {
         std::string fields;
         // Each value is shorter than the 65,533 bytes accepted in the first case, so no single
         // field is at fault; together the twenty come to over 1.2 MB.
         for (int i = 0; i < 20; ++i)
           fields += "X-" + std::to_string(i) + ": " + std::string(60'000, 'v') + "\r\n";
         return fields;
       }(),
       "HTTP/1.1 431 Request Header Fields Too Large"},
  };
  for (const Case& c : cases) {
    // A new connection for each case keeps a refused head from affecting the next one.
    RawClient client(port);
    client.send("GET /a HTTP/1.1\r\nHost: x\r\n" + c.fields + "\r\n");
    std::string bytes = client.read_until([](const std::string& b) { return count_responses(b); });
    EXPECT_EQ(status_line(bytes), c.status) << c.name;
  }
  EXPECT_EQ(http_get(base_url(port) + "/a").body, "ok") << "the server still answers";
}

// Short time-outs for the test; the defaults come back after it.
class MockTimeouts : public ::testing::Test {
 protected:
  // The time-outs are set through a free function, not on one server, and SetUp runs before the
  // test body starts its server.
  void SetUp() override {
    mock::set_connection_timeouts(mock::ConnectionTimeouts{200ms, 200ms, 300ms});
  }
  // GoogleTest calls this even after a fatal assertion in the test body, so the short time-outs do
  // not leak into later tests.
  void TearDown() override { mock::set_connection_timeouts(mock::ConnectionTimeouts{}); }
};

TEST_F(MockTimeouts, StalledAndIdleConnectionsAreClosed) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend, Json{{"id", "t"}, {"routes", {route("r", "POST", "/a", response("a", 200, "ok"))}}});
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cases stop at successive stages of a connection. The HTTP/2 one is the 24-byte preface and
  // an empty SETTINGS frame of 9 bytes; its length of 33 is given because the frame contains zero
  // bytes, at which a plain C string would end.
  const Case cases[] = {
      {"nothing at all", ""},
      {"one byte", "G"},
      {"half a head", "POST /a HTTP/1.1\r\nHost: x\r\n"},
      {"half a body", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"},
      {"half a chunked body",
       "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"},
      {"answered, then idle", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"},
      {"HTTP/2, then idle", std::string("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n\0\0\0\4\0\0\0\0\0", 33)},
      {"half the HTTP/2 preface", "PRI * HTTP/2.0\r\n"},
  };
  for (const Case& c : cases) {
    RawClient client(port);
    if (!c.bytes.empty()) client.send(c.bytes);
    EXPECT_TRUE(client.closed_within(3s)) << c.name;
  }
  // Many at once, as a client that wants to use up the server's descriptors opens them.
  std::vector<std::unique_ptr<RawClient>> many;
  // All 200 are opened and held before the first is waited for, so they are stalled side by side
  // and not one after another.
  for (int i = 0; i < 200; ++i) {
    many.push_back(std::make_unique<RawClient>(port));
    many.back()->send("G");
  }
  for (auto& client : many) EXPECT_TRUE(client->closed_within(3s));
  // A request on a new connection shows that the server still accepts and answers after closing
  // the stalled ones.
  EXPECT_EQ(http_call(HttpCall{"POST", base_url(port) + "/a"}).status, 200);
}

TEST_F(MockTimeouts, SlowAnswersAndSteadyBodiesAreNotCutOff) {
  HeadlessBackend backend;
  Json slow = response("s", 200, "slow");
  slow["latencyMs"] = 700;  // longer than every time-out
  std::uint16_t port =
      start_server(backend, Json{{"id", "t"}, {"routes", {route("r", "POST", "/slow", slow)}}});
  // The route's delay of 700 ms exceeds the longest time-out of 300 ms, so a time-out that kept
  // running while the answer is prepared would cut off both protocols.
  for (bool http2 : {false, true}) {
    HttpCall call{"POST", base_url(port) + "/slow"};
    call.body = "x";
    call.http2 = http2;
    EXPECT_EQ(http_call(call).body, "slow") << http2;
  }
  // A body that keeps coming, each piece within the time-out, is read to its end.
  RawClient client(port);
  client.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n");
  // Four pauses of 120 ms add up to 480 ms, more than any of the time-outs. The body only gets
  // through if the wait starts afresh with each piece.
  for (char byte : std::string("abcd")) {
    std::this_thread::sleep_for(120ms);
    client.send(std::string(1, byte));
  }
  std::string bytes = client.read_until([](const std::string& b) { return count_responses(b); });
  EXPECT_TRUE(bytes.ends_with("slow")) << bytes;
}

TEST(MockBodyBudget, SharesAddUpAndComeBack) {
  auto budget = std::make_shared<mock::BodyBudget>(100);
  auto a = budget->reserve();
  auto b = budget->reserve();
  // The argument is the total a share wants to hold, not an addition to it. With a at 60, b is
  // refused 50, as that makes 110, but gets 40, which fills the 100 exactly.
  EXPECT_TRUE(a.hold(60));
  EXPECT_FALSE(b.hold(50));
  EXPECT_TRUE(b.hold(40));
  EXPECT_FALSE(a.hold(70)) << "a refused growth keeps what was held";
  // Going down from 60 to 10 gives 50 back, which is what lets b rise from 40 to 90 on the next
  // line.
  EXPECT_TRUE(a.hold(10));
  EXPECT_TRUE(b.hold(90));
  { auto gone = std::move(a); }
  // The share moved out of a ended with its block and returned its 10, so b can now take the full
  // 100.
  EXPECT_TRUE(b.hold(100));
  // With b holding everything, a new share is refused even a single byte.
  EXPECT_FALSE(budget->reserve().hold(1));
}

TEST(MockBodyBudget, ParallelLargeBodiesBeyondTheServersBudgetAre503AtOnce) {
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "b"}, {"routes", {route("r", "POST", "/up", response("a", 200, "ok"))}}});
  // 600 MiB each, declared and never sent: two of them are more than one server holds.
  const std::string head = "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 629145600\r\n\r\n";
  const auto answered = [](const std::string& bytes) { return count_responses(bytes) > 0; };
  auto first = std::make_unique<RawClient>(port);
  first->send(head);
  // An empty read means no refusal came within 300 ms: the server has taken on the first body and
  // is waiting for it.
  EXPECT_EQ(first->read_until(answered, 300ms), "") << "the first is read";

  RawClient second(port);
  second.send(head);
  // Nothing follows the second head, so the 503 is decided from the declared length while the
  // first share is still held.
  EXPECT_EQ(status_line(second.read_until(answered)), "HTTP/1.1 503 Service Unavailable");
  EXPECT_TRUE(second.closed_within(2s));
  HttpCall small{"POST", base_url(port) + "/up"};
  small.body = "x";
  EXPECT_EQ(http_call(small).status, 200) << "what is left of the budget still serves";

  first.reset();  // its share comes back once the server sees it go
  // Bounded by time, not tries: handing back a large share takes longer in some builds.
  bool held = false;
  for (auto until = std::chrono::steady_clock::now() + 10s;
       !held && std::chrono::steady_clock::now() < until;) {
    RawClient third(port);
    third.send(head);
    // Silence for 100 ms counts as acceptance, while a 503 would make the text non-empty and lead
    // to another try. Each third client is destroyed at the end of its turn, so the tries do not
    // pile up connections.
    held = third.read_until(answered, 100ms).empty();
  }
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace quorvelin::testing
