#include "proxy/capture_handler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "json/json.h"

namespace quorvelin::proxy {
namespace {
namespace http = boost::beast::http;

struct Recorded {
  std::string name;
  Json payload;
};

class CaptureHandlerTest : public ::testing::Test {
 protected:
  CaptureHandlerTest()
      : events_(std::make_shared<EventOutlet>([this](std::string_view name, const std::string& p) {
          std::lock_guard lock(mutex_);
          recorded_.push_back({std::string(name), Json::parse(p)});
        })),
        store_(std::make_shared<SessionStore>()),
        counter_(std::make_shared<SequenceCounter>()),
        hooks_(events_, store_, counter_) {}

  std::vector<Recorded> recorded() {
    std::lock_guard lock(mutex_);
    return recorded_;
  }
  ProxySession stored(const std::string& id) { return **store_->find(id); }

  std::mutex mutex_;
  std::vector<Recorded> recorded_;
  std::shared_ptr<EventOutlet> events_;
  std::shared_ptr<SessionStore> store_;
  std::shared_ptr<SequenceCounter> counter_;
  CaptureHandler hooks_;
};

Request request(http::verb method, std::string target, std::string body = "") {
  Request r(method, target, 11);
  r.body() = std::move(body);
  return r;
}

TEST_F(CaptureHandlerTest, ConnectIsStoredAtOnceAndAnnouncedTwice) {
  CaptureHandler copy(hooks_);
  Request connect = request(http::verb::connect, "example.com:443");
  connect.set("Host", "example.com:443");
  copy.capture_request(connect, std::chrono::system_clock::now());
  EXPECT_FALSE(copy.pending());
  auto events = recorded();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "proxy://session-start");
  EXPECT_EQ(events[1].name, "proxy://session");
  EXPECT_EQ(events[0].payload, events[1].payload);
  const Json& summary = events[0].payload;
  EXPECT_EQ(summary["host"], "example.com");
  EXPECT_EQ(summary["path"], "/");
  EXPECT_EQ(summary["protocol"], "HTTPS");
  EXPECT_EQ(summary["status"], 200);
  EXPECT_EQ(summary["statusText"], "Connection Established");
  EXPECT_TRUE(summary["contentType"].is_null());
  ProxySession session = stored(summary["id"]);
  EXPECT_EQ(session.requestHeaders["host"], "example.com:443");
  EXPECT_FALSE(session.requestBody);
  EXPECT_FALSE(session.tlsVersion);
}

TEST_F(CaptureHandlerTest, RequestIsCapturedThenStrippedOfCodingsAndValidators) {
  CaptureHandler copy(hooks_);
  Request get = request(http::verb::post, "http://example.com/a/b?x=1", "caf\xFF");
  get.set("Accept-Encoding", "gzip");
  get.set("If-None-Match", "\"v1\"");
  get.set("If-Modified-Since", "Tue, 01 Dec 2026 00:00:00 GMT");
  get.set("X-Latin", "caf\xE9");
  get.insert("X-Twice", "one");
  get.insert("X-Twice", "two");
  copy.capture_request(get, std::chrono::system_clock::now());

  EXPECT_TRUE(get[http::field::accept_encoding].empty());
  EXPECT_TRUE(get[http::field::if_none_match].empty());
  EXPECT_TRUE(get[http::field::if_modified_since].empty());
  EXPECT_EQ(get["X-Latin"], "caf\xE9");  // still forwarded

  auto events = recorded();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "proxy://session-start");
  const Json& summary = events[0].payload;
  EXPECT_EQ(summary["sequence"], 1);
  EXPECT_EQ(summary["host"], "example.com");
  EXPECT_EQ(summary["path"], "/a/b?x=1");
  EXPECT_EQ(summary["protocol"], "HTTP");
  EXPECT_TRUE(summary["status"].is_null());
  EXPECT_EQ(summary["requestSize"], 4);
  EXPECT_EQ(store_->count(), 0u);  // in flight: not stored
  EXPECT_TRUE(copy.pending());

  Response response(http::status::ok, 11);
  response.set("Content-Type", "application/json");
  response.insert("Set-Cookie", "a=1");
  response.insert("Set-Cookie", "b=2");
  response.body() = "{\"ok\":true}";
  copy.capture_response(response);
  EXPECT_FALSE(copy.pending());

  events = recorded();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "proxy://session");
  ProxySession session = stored(events[1].payload["id"]);
  EXPECT_EQ(session.requestHeaders["accept-encoding"], "gzip");
  EXPECT_EQ(session.requestHeaders["if-none-match"], "\"v1\"");
  EXPECT_FALSE(session.requestHeaders.contains("x-latin"));
  EXPECT_EQ(session.requestHeaders["x-twice"], "two");
  EXPECT_EQ(session.requestBody, "caf\xEF\xBF\xBD");
  EXPECT_EQ(session.status, 200);
  EXPECT_EQ(session.statusText, "OK");
  EXPECT_EQ(session.contentType, "application/json");
  EXPECT_TRUE(session.isResponseJson);
  EXPECT_EQ(session.responseBody, "{\"ok\":true}");
  EXPECT_EQ(session.responseHeaders["set-cookie"], "a=1\nb=2");
  EXPECT_EQ(session.responseSize, 11u);
}

// The client is sent the body as the upstream sent it, whatever the session shows of it.
TEST_F(CaptureHandlerTest, ClientGetsTheBodyAsSentWhateverTheSessionShows) {
  struct Case {
    std::string type;
    std::string body;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"application/json", "{\"a\":\"\xc3\xa9\"}", "{\"a\":\"\xc3\xa9\"}"},
      {"text/plain", "caf\xE9", "caf\xEF\xBF\xBD"},
      {"image/png", "\x89PN", "data:image/png;base64,iVBO"},
      {"application/octet-stream", std::string("\0\xFF", 2), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CaptureHandler copy(hooks_);
    Request get = request(http::verb::get, "http://example.com/");
    copy.capture_request(get, std::chrono::system_clock::now());
    Response response(http::status::ok, 11);
    response.set("Content-Type", c.type);
    response.body() = c.body;
    SharedBody sent = copy.capture_response(response);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, c.body);
    ProxySession session = stored(recorded().back().payload["id"]);
    EXPECT_EQ(session.responseBody, c.shown);
    EXPECT_EQ(session.responseSize, c.body.size());
  }
}

TEST_F(CaptureHandlerTest, UnknownStatusHasEmptyPhraseAndEmptyBodyNone) {
  CaptureHandler copy(hooks_);
  Request get = request(http::verb::get, "http://example.com/");
  copy.capture_request(get, std::chrono::system_clock::now());
  Response response(static_cast<http::status>(299), 11);
  copy.capture_response(response);
  ProxySession session = stored(recorded().back().payload["id"]);
  EXPECT_EQ(session.statusText, "");
  EXPECT_EQ(session.requestSize, 0u);
  EXPECT_FALSE(session.requestBody);
  EXPECT_FALSE(session.responseBody);
  EXPECT_FALSE(session.contentType);
}

TEST_F(CaptureHandlerTest, CopyDroppedWithARequestPendingRecordsItAborted) {
  std::string id;
  {
    CaptureHandler copy(hooks_);
    Request put = request(http::verb::put, "http://example.com/x", "body");
    copy.capture_request(put, std::chrono::system_clock::now());
    id = recorded().front().payload["id"];
  }
  auto events = recorded();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "proxy://session");
  EXPECT_EQ(events[1].payload["statusText"], "Aborted");
  EXPECT_TRUE(events[1].payload["status"].is_null());
  ProxySession session = stored(id);
  EXPECT_EQ(session.requestSize, 4u);
  EXPECT_EQ(session.responseSize, 0u);
  EXPECT_TRUE(session.responseHeaders.empty());
}

TEST_F(CaptureHandlerTest, SequenceNumbersFollowArrivalAndTargetsAreRepaired) {
  CaptureHandler first(hooks_);
  CaptureHandler second(hooks_);
  Request a = request(http::verb::get, "http://example.com/\xFF");
  Request b = request(http::verb::get, "http://example.com/b");
  first.capture_request(a, std::chrono::system_clock::now());
  second.capture_request(b, std::chrono::system_clock::now());
  Response ok(http::status::ok, 11);
  second.capture_response(ok);
  first.capture_response(ok);
  auto events = recorded();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].payload["sequence"], 1);
  EXPECT_EQ(events[0].payload["url"], "http://example.com/\xEF\xBF\xBD");
  EXPECT_EQ(events[2].payload["sequence"], 2);  // finished first
  EXPECT_EQ(events[3].payload["sequence"], 1);
}

TEST_F(CaptureHandlerTest, ClosedOutletDropsEventsButStillStores) {
  events_->close();
  CaptureHandler copy(hooks_);
  Request connect = request(http::verb::connect, "h.test:443");
  copy.capture_request(connect, std::chrono::system_clock::now());
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(store_->count(), 1u);
}

}  // namespace
}  // namespace quorvelin::proxy
