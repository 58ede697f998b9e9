/*
 * Parses URLs and compares their serialised text, first standing alone, then as references against
 * a base, and checks form encoding separately. A table row with a null expectation must be
 * refused; any other row must parse and give exactly the stated text. A further test reads single
 * fields and derived values, which the serialised text alone would not tell apart.
 */
#include "url/url.h"

#include <gtest/gtest.h>

namespace quorvelin::url {
namespace {

struct ParseCase {
  const char* input;
  const char* expected;  // nullptr: refused
};

TEST(UrlParse, AbsoluteUrlsAreNormalisedLikeBrowsers) {
  const ParseCase cases[] = {
      {"http://example.com", "http://example.com/"},
      {"HTTP://EXAMPLE.com:80/A/b?Q#F", "http://example.com/A/b?Q#F"},
      {"https://example.com:443/", "https://example.com/"},
      {"https://example.com:0443/", "https://example.com/"},
      {"wss://h:443/x", "wss://h/x"},
      {"ws://h:80", "ws://h/"},
      {"ws://h:8080/", "ws://h:8080/"},
      {"http://h:/p", "http://h/p"},
      {"  http://h/a b\t\n?c d#e f ", "http://h/a%20b?c%20d#e%20f"},
      {"http:\\\\h\\a\\b", "http://h/a/b"},
      {"http:h/x", "http://h/x"},
      {"http:///h/x", "http://h/x"},
      {"http://h/a/./b/../c/%2e%2E/d", "http://h/a/d"},
      {"http://h/a/..", "http://h/"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h?", "http://h/?"},
      {"http://h/p?a='b'\"<>`{}", "http://h/p?a=%27b%27%22%3C%3E`{}"},
      {"http://h/p{}^`\"", "http://h/p%7B%7D%5E%60%22"},
      {"http://h/#a`b", "http://h/#a%60b"},
      {"http://h/\xC3\xA9?\xC3\xA9", "http://h/%C3%A9?%C3%A9"},
      {"http://user:pa:ss@h/", "http://user:pa%3Ass@h/"},
      {"http://a@b@h/", "http://a%40b@h/"},
      {"http://user:@h/", "http://user@h/"},
      {"http://:pw@h/", "http://:pw@h/"},
      {"http://EXAMPLE.%63om/", "http://example.com/"},
      {"http://B\xC3\xBC"
       "cher.de/",
       "http://xn--bcher-kva.de/"},
      {"http://xn--bcher-kva.de/", "http://xn--bcher-kva.de/"},
      {"http://192.168.0.1/", "http://192.168.0.1/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://127.0.0.1./", "http://127.0.0.1/"},
      {"http://1.2.3./", "http://1.2.0.3/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://1.2.3.4../", "http://1.2.3.4../"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[2001:DB8::1]/", "http://[2001:db8::1]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://h:65535/", "http://h:65535/"},
      // Refused.
      {"", nullptr},
      {"example.com/path", nullptr},
      {"ftp://example.com/", nullptr},
      {"mailto:a@b", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://", nullptr},
      {"http:///", nullptr},
      {"http://user@/", nullptr},
      {"http://h:65536/", nullptr},
      {"http://h:12a/", nullptr},
      {"http://h h/", nullptr},
      {"http://h%20h/", nullptr},
      {"http://h<h/", nullptr},
      {"http://[::1/", nullptr},
      {"http://[1::2::3]/", nullptr},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {"http://256.0.0.1/", nullptr},
      {"http://1.2.3.4.5/", nullptr},
      {"http://.1/", nullptr},
      {"http://1.2.3.4.5./", nullptr},
      {"http://0x100000000/", nullptr},
      {"http://1.2.3.09/", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.input);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed) << c.input << " gave " << (parsed ? parsed->text() : "");
    } else {
      // Must stop the test here on failure, because the next line reads the parsed value.
      ASSERT_TRUE(parsed) << c.input << ": " << parsed.error();
      EXPECT_EQ(parsed->text(), c.expected) << c.input;
    }
  }
}

TEST(UrlParse, ExposesTheParts) {
  auto url = parse("https://u:p@[::1]:8443/a/b?x=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->host, "[::1]");
  // The host field keeps the brackets an IPv6 address has in a URL; hostname() gives the bare
  // address.
  EXPECT_EQ(url->hostname(), "::1");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->effective_port(), 8443);
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url->request_target(), "/a/b?x=1");
  EXPECT_TRUE(url->is_secure());

  auto plain = parse("ws://h");
  ASSERT_TRUE(plain);
  // A URL that names no port leaves the field empty, and effective_port() then falls back to the
  // scheme's own, 80 for ws.
  EXPECT_EQ(plain->port, std::nullopt);
  EXPECT_EQ(plain->effective_port(), 80);
  EXPECT_EQ(plain->query, std::nullopt);
  EXPECT_EQ(plain->request_target(), "/");
  EXPECT_FALSE(plain->is_secure());

  auto bare_query = parse("http://h/p?");
  ASSERT_TRUE(bare_query);
  // An empty query is not a missing one: the bare question mark must survive into the request
  // target.
  EXPECT_EQ(bare_query->query, "");
  EXPECT_EQ(bare_query->request_target(), "/p?");
}

TEST(UrlResolve, ReferencesAgainstABase) {
  auto base = parse("http://h:8080/a/b?q=1#f");
  ASSERT_TRUE(base);
  // The base's directory is /a/, so next gives /a/next and ../up gives /up, and surplus .. steps
  // stop at the root. An empty reference keeps the path and query but drops the fragment. With the
  // base's own scheme and no slashes, http:rel is still relative.
  const ParseCase cases[] = {
      {"/next", "http://h:8080/next"},
      {"next", "http://h:8080/a/next"},
      {"../up", "http://h:8080/up"},
      {"../../../../up", "http://h:8080/up"},
      {"./", "http://h:8080/a/"},
      {"?z=2", "http://h:8080/a/b?z=2"},
      {"#g", "http://h:8080/a/b?q=1#g"},
      {"", "http://h:8080/a/b?q=1"},
      {"//other/x", "http://other/x"},
      {"\\\\other\\x", "http://other/x"},
      {"https://secure/x", "https://secure/x"},
      {"http:rel", "http://h:8080/a/rel"},
      {"http://h2", "http://h2/"},
      {"ws://w/", "ws://w/"},
      {"/a b", "http://h:8080/a%20b"},
      {"ftp://x/", nullptr},
      {"mailto:x@y", nullptr},
      {"//", nullptr},
      {"http://[bad/", nullptr},
  };
  for (const auto& c : cases) {
    auto resolved = resolve(*base, c.input);
    if (c.expected == nullptr) {
      EXPECT_FALSE(resolved) << c.input;
    } else {
      ASSERT_TRUE(resolved) << c.input << ": " << resolved.error();
      EXPECT_EQ(resolved->text(), c.expected) << c.input;
    }
  }
}

TEST(FormUrlencoded, EncodesBytesTheFormWay) {
  EXPECT_EQ(form_urlencode("a b&c"), "a+b%26c");
  EXPECT_EQ(form_urlencode("AZaz09*-._"), "AZaz09*-._");
  EXPECT_EQ(form_urlencode("~!'()+=/?#%"), "%7E%21%27%28%29%2B%3D%2F%3F%23%25");
  EXPECT_EQ(form_urlencode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(form_urlencode(""), "");
  // Pairs keep their order, and one with an empty name and value still leaves its equals sign
  // between two ampersands.
  EXPECT_EQ(form_urlencoded({{"q", "a b"}, {"", ""}, {"x y", "1&2"}}), "q=a+b&=&x+y=1%262");
  EXPECT_EQ(form_urlencoded({}), "");
}

}  // namespace
}  // namespace quorvelin::url
