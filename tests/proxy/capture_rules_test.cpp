#include "proxy/capture_rules.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/uuid.h"
#include "proxy/absolute_url.h"
#include "proxy/forwarding.h"
#include "proxy/message_writing.h"
#include "text/status_phrase.h"

namespace quorvelin::proxy {
namespace {

struct SplitCase {
  std::string method;
  std::string target;
  std::string host;
  std::string path;
  std::string protocol;
};

TEST(SplitTarget, TableOfTargets) {
  const SplitCase cases[] = {
      {"CONNECT", "example.com:443", "example.com", "/", "HTTPS"},
      {"CONNECT", "example.com", "example.com", "/", "HTTPS"},
      {"CONNECT", "[::1]:8443", "[::1]", "/", "HTTPS"},
      {"GET", "http://Example.COM/a/b?x=1", "example.com", "/a/b?x=1", "HTTP"},
      {"GET", "http://example.com/a?", "example.com", "/a?", "HTTP"},
      {"GET", "http://example.com", "example.com", "/", "HTTP"},
      {"GET", "https://example.com:8443/x/../y", "example.com", "/y", "HTTPS"},
      {"GET", "https://[::1]:8443/v", "[::1]", "/v", "HTTPS"},
      {"GET", "http://example.com/a b#frag", "example.com", "/a%20b", "HTTP"},
      {"GET", "/index.html", "/index.html", "/", "HTTPS"},
      {"GET", "mailto:someone", "unknown", "someone", "MAILTO"},
      {"GET", "localhost:8080", "unknown", "8080", "LOCALHOST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    TargetParts parts = split_target(c.method, c.target);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.protocol, c.protocol);
  }
}

TEST(AbsoluteUrl, PortsAndOriginForm) {
  auto url = parse_absolute_url("https://h.test:443/p?q");
  ASSERT_TRUE(url);
  EXPECT_FALSE(url->port);
  EXPECT_EQ(url->effective_port(), 443);
  EXPECT_EQ(url->origin_form(), "/p?q");
  auto other = parse_absolute_url("http://h.test:8080");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->effective_port(), 8080);
  EXPECT_EQ(other->origin_form(), "/");
  EXPECT_FALSE(parse_absolute_url("http://h.test:99999/"));
  EXPECT_FALSE(parse_absolute_url("http://:80/"));
  EXPECT_EQ(parse_absolute_url("http:///slashes")->host, "slashes");
  EXPECT_FALSE(parse_absolute_url("/relative"));
}

// Where the proxy reads a target differently from the clients: bytes kept as they came, and
// every scheme read rather than refused (and then shown, though not forwarded).
TEST(AbsoluteUrl, TargetsAreReadAsTheyCame) {
  auto raw = parse_absolute_url("http://h.test/caf\xE9?q=\xFF");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->origin_form(), "/caf%E9?q=%FF");
  EXPECT_EQ(url::parse("http://h.test/caf\xE9")->path, "/caf%EF%BF%BD");  // the clients' reading

  struct Case {
    std::string target;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string origin_form;
  } cases[] = {
      {"ftp://H.test:21/x", "h.test", std::nullopt, "/x"},
      {"foo://Host:7/a\\b?c'd", "Host", 7, "/a\\b?c'd"},
      {"foo://h/a b", "h", std::nullopt, "/a%20b"},
      {"mailto:a@b", "", std::nullopt, "a@b"},
      {"file:///etc/hosts", "", std::nullopt, "/etc/hosts"},
      {"x:/p?", "", std::nullopt, "/p?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto url = parse_absolute_url(c.target);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->origin_form(), c.origin_form);
  }
  EXPECT_FALSE(parse_absolute_url("foo://h h/"));
  EXPECT_FALSE(parse_absolute_url("foo://[::1/"));
  EXPECT_EQ(parse_absolute_url("ftp://h/x")->effective_port(), 21);

  for (std::string target : {"ftp://h.test/x", "mailto:a@b", "foo://h/"}) {
    Request request(boost::beast::http::verb::get, target, 11);
    auto forwarded = upstream_target(request, parse_absolute_url(request.target()), false);
    ASSERT_FALSE(forwarded) << target;
    EXPECT_TRUE(forwarded.error().ends_with("cannot be forwarded")) << forwarded.error();
  }
}

// What the client is sent of a server's head: HTTP/1.1, no field of the server's hop, this
// hop's own framing; the message itself stays as it came, for its capture.
TEST(ForwardedHead, HopFieldsLeftOutAndFramingOfItsOwn) {
  namespace http = boost::beast::http;
  Response served(http::status::ok, 10);
  served.reason("Fine");
  served.set(http::field::content_type, "text/plain");
  served.set(http::field::connection, "keep-alive, x-private");
  served.set("Keep-Alive", "timeout=5");
  served.set(http::field::transfer_encoding, "chunked");
  served.set(http::field::content_length, "99");
  served.set(http::field::upgrade, "h2c");
  served.set("Proxy-Connection", "close");
  served.set("X-Other", "v");
  const std::string kept = "Content-Type: text/plain\r\nX-Other: v\r\n";
  struct Case {
    std::string name;
    bool upgrade;
    std::optional<std::uint64_t> length;
    std::string connection;
    std::string head;
  } cases[] = {
      {"a body of this hop's length", false, 5, "",
       "HTTP/1.1 200 Fine\r\n" + kept + "Content-Length: 5\r\n\r\n"},
      {"no body of its own, closing", false, std::nullopt, "close",
       "HTTP/1.1 200 Fine\r\nContent-Type: text/plain\r\nContent-Length: 99\r\nX-Other: "
       "v\r\nConnection: close\r\n\r\n"},
      {"an upgrade", true, std::nullopt, "Upgrade",
       "HTTP/1.1 200 Fine\r\nContent-Type: text/plain\r\nContent-Length: 99\r\nUpgrade: "
       "h2c\r\nX-Other: v\r\nConnection: Upgrade\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forwarded_head(served, c.upgrade, c.length, c.connection), c.head);
  }
  EXPECT_EQ(served.version(), 10u);
  EXPECT_EQ(served[http::field::transfer_encoding], "chunked");
}

TEST(CapturedHeaders, FilterAndJoin) {
  HeaderMap headers;
  capture_header(headers, "set-cookie", "a=1", true);
  capture_header(headers, "set-cookie", "b=2", true);
  capture_header(headers, "x-repeat", "first", true);
  capture_header(headers, "x-repeat", "second", true);
  capture_header(headers, "x-tab", "a\tb", true);
  capture_header(headers, "x-high", "caf\xC3\xA9", true);
  capture_header(headers, "x-control", "a\x01", true);
  EXPECT_EQ(headers["set-cookie"], "a=1\nb=2");
  EXPECT_EQ(headers["x-repeat"], "second");
  EXPECT_EQ(headers["x-tab"], "a\tb");
  EXPECT_FALSE(headers.contains("x-high"));
  EXPECT_FALSE(headers.contains("x-control"));

  HeaderMap request;
  capture_header(request, "set-cookie", "a=1", false);
  capture_header(request, "set-cookie", "b=2", false);
  EXPECT_EQ(request["set-cookie"], "b=2");
}

TEST(ReasonPhrase, RegistryPhrasesAndGaps) {
  auto reason_phrase = [](unsigned code) {
    return text::status_phrase(code, text::StatusPhrases::proxy_capture);
  };
  EXPECT_EQ(reason_phrase(200), "OK");
  EXPECT_EQ(reason_phrase(203), "Non Authoritative Information");
  EXPECT_EQ(reason_phrase(413), "Payload Too Large");
  EXPECT_EQ(reason_phrase(418), "I'm a teapot");
  EXPECT_EQ(reason_phrase(422), "Unprocessable Entity");
  EXPECT_EQ(reason_phrase(511), "Network Authentication Required");
  EXPECT_EQ(reason_phrase(299), "");
  EXPECT_EQ(reason_phrase(509), "");
  int known = 0;
  for (unsigned code = 100; code < 600; ++code) known += reason_phrase(code).empty() ? 0 : 1;
  EXPECT_EQ(known, 62);
}

TEST(ContentClasses, TextImageOrNeither) {
  struct Case {
    std::string type;
    bool text;
    bool image;
  } cases[] = {
      {"text/html; charset=utf-8", true, false},
      {"application/json", true, false},
      {"application/problem+json", false, false},
      {"application/vnd.api+json; x=application/json", true, false},
      {"Application/JSON", false, false},
      {"image/svg+xml", true, false},
      {"image/png", false, true},
      {"application/octet-stream", false, false},
      {"application/graphql", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(is_text_like(c.type), c.text);
    EXPECT_EQ(is_image(c.type), c.image);
  }
}

TEST(ShownBody, ByContentType) {
  EXPECT_EQ(shown_response_body("image/png", "\x89PN"), "data:image/png;base64,iVBO");
  EXPECT_EQ(shown_response_body("image/png ; x=1", "abc"), "data:image/png ;base64,YWJj");
  EXPECT_EQ(shown_response_body("image/svg+xml", "<svg/>"), "<svg/>");
  EXPECT_EQ(shown_response_body("text/html",
                                "a\xFF"
                                "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(shown_response_body("application/octet-stream", "abc"), std::nullopt);
  EXPECT_EQ(shown_response_body(std::nullopt, "abc"), std::nullopt);
  EXPECT_EQ(shown_response_body("text/plain", ""), std::nullopt);
}

TEST(Timestamps, OffsetAndFractionDigits) {
  using namespace std::chrono;
  sys_time<nanoseconds> base = sys_days{year{2026} / 12 / 16} + hours{8} + minutes{5} + seconds{9};
  struct Case {
    sys_time<nanoseconds> moment;
    std::string text;
  } cases[] = {
      {base, "2026-12-16T08:05:09+00:00"},
      {base + milliseconds{120}, "2026-12-16T08:05:09.120+00:00"},
      {base + microseconds{1}, "2026-12-16T08:05:09.000001+00:00"},
      {base + nanoseconds{5}, "2026-12-16T08:05:09.000000005+00:00"},
      {sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59} + milliseconds{999},
       "2024-02-29T23:59:59.999+00:00"},
      {sys_days{year{1969} / 12 / 31} + hours{23} + minutes{59} + seconds{59},
       "1969-12-31T23:59:59+00:00"},
      {sys_days{year{1970} / 1 / 1}, "1970-01-01T00:00:00+00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rfc3339_utc(time_point_cast<system_clock::duration>(c.moment)), c.text);
}

TEST(SessionIds, VersionFourFormAndUnique) {
  std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::string first = new_uuid_v4();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, new_uuid_v4());
  // Session ids are drawn from a pool of random bytes: past its refill they stay new.
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = new_session_id();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

}  // namespace
}  // namespace quorvelin::proxy
