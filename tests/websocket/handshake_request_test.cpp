/*
 * Exercises the checks behind an opening WebSocket request, from single header names and values up
 * to the assembled request. build_handshake_request yields either a request or an error text, and
 * the tests compare that text exactly, so its wording is part of the contract. Most tests run a
 * table of cases and print the input on failure. The last two look at the accepted result: the
 * merged header list and the host field derived from the URL.
 */
#include "websocket/handshake_request.h"

#include <gtest/gtest.h>

namespace quorvelin::websocket {
namespace {

TEST(HandshakeRequest, FieldNamesAreTokens) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The second case packs in the punctuation that HTTP permits in a token. The refused ones cover
  // an empty name, a space, separators and a non-ASCII letter given as its two UTF-8 bytes.
  for (const Case& c : std::vector<Case>{{"X-Token", true},
                                         {"a!#$%&'*+-.^_`|~09", true},
                                         {"", false},
                                         {"Bad Name", false},
                                         {"Colon:", false},
                                         {"quote\"", false},
                                         {"\xc3\xa9", false},
                                         {"slash/", false}})
    EXPECT_EQ(is_valid_field_name(c.name), c.valid) << c.name;
}

TEST(HandshakeRequest, FieldValuesRefuseControlBytesButTab) {
  struct Case {
    std::string value;
    bool valid;
  };
  // Bytes from 0x80 up pass even when they are not valid UTF-8, as "\xff\x80" shows, while 0x7f
  // and the control bytes below 0x20 are refused, tab excepted. The explicit length 3 keeps the
  // NUL inside the string; without it the value would end after "a" and be valid.
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"a\tb", true},
                                         {"caf\xc3\xa9 \xff\x80", true},
                                         {" ~", true},
                                         {"a\nb", false},
                                         {"a\rb", false},
                                         {std::string("a\0b", 3), false},
                                         {"del\x7f", false},
                                         {"\x1f", false}})
    EXPECT_EQ(is_valid_field_value(c.value), c.valid) << c.value;
}

TEST(HandshakeRequest, UrlFaultsAndWhatIsLeftToConnecting) {
  struct Case {
    std::string url;
    std::string error;  // empty: accepted here
  };
  for (const Case& c : std::vector<Case>{
           {"/chat", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"chat", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"ws://", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"ws://bad host/", "Invalid WebSocket URL: URL error: Invalid host"},
           {"ws://host:99999/", "Invalid WebSocket URL: URL error: Invalid port"},
           {"ws://127.0.0.1:8080/a?b=1", ""},
           {"wss://example.invalid/", ""},
           {"http://example.invalid/", ""},
           {"gopher://example.invalid/", ""},
           {"gopher://user@[::1]:70/", ""},
           {"mailto:a@b", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"urn:isbn:0451450523", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"foo:///path", "Invalid WebSocket URL: URL error: No host name in the URL"},
           {"foo://user@:80/", "Invalid WebSocket URL: URL error: No host name in the URL"},
       }) {
    auto request = build_handshake_request(c.url, {});
    // An accepted URL is mapped to the empty string, so one comparison covers both outcomes.
    EXPECT_EQ(request ? "" : request.error(), c.error) << c.url;
  }
  // The scheme is accepted in mixed case but stored in lower case, so later code can compare it
  // directly.
  auto foreign = build_handshake_request("GoPher://example.invalid/", {});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->url.scheme, "gopher");
}

TEST(HandshakeRequest, HeaderErrorsNameTheKeyAndStopAtTheFirst) {
  // "Ok" passes, "Bad Name" is reported, and "Worse\n" behind it must not change the message.
  auto bad_name =
      build_handshake_request("ws://h/", {{"Ok", "1"}, {"Bad Name", "x"}, {"Worse\n", "y\n"}});
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error(), "Invalid header name: Bad Name");
  auto bad_value = build_handshake_request("ws://h/", {{"X-Line", "a\nb"}});
  ASSERT_FALSE(bad_value);
  // For a bad value the message gives the header's name and leaves out the value, which here holds
  // a line break.
  EXPECT_EQ(bad_value.error(), "Invalid value for header X-Line");
  // Headers are checked before the scheme is: the scheme is the connection's business.
  auto both = build_handshake_request("http://h/", {{"", "x"}});
  ASSERT_FALSE(both);
  // The rejected name is empty, so the message ends right after the colon and space.
  EXPECT_EQ(both.error(), "Invalid header name: ");
}

TEST(HandshakeRequest, LaterHeadersReplaceEarlierOnesWhateverTheirCase) {
  // x-a: 3 replaces X-A: 1, the empty X-B replaces 2, and X-A: 4 replaces 3. A replacement takes
  // the later position, which puts X-B ahead of X-A, and an empty value overwrites rather than
  // removes the header.
  auto request = build_handshake_request(
      "ws://h/", {{"X-A", "1"}, {"X-B", "2"}, {"x-a", "3"}, {"X-B", ""}, {"X-A", "4"}});
  ASSERT_TRUE(request);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(request->headers, (Fields{{"X-B", ""}, {"X-A", "4"}}));
}

TEST(HandshakeRequest, HostFieldIsTheAuthorityWithoutUserInformation) {
  struct Case {
    std::string url, host;
  };
  // The host comes out in lower case, an explicit port stays, none is added when the URL has none,
  // and an IPv6 address keeps its brackets.
  for (const Case& c :
       std::vector<Case>{{"ws://user:pw@Example.invalid:8080/x", "example.invalid:8080"},
                         {"ws://example.invalid/x", "example.invalid"},
                         {"wss://[::1]:9443/", "[::1]:9443"}}) {
    auto request = build_handshake_request(c.url, {});
    ASSERT_TRUE(request) << c.url;
    EXPECT_EQ(request->host_field(), c.host) << c.url;
  }
}

}  // namespace
}  // namespace quorvelin::websocket
