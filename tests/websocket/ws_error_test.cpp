/*
 * Pins the texts shown for HTTP statuses and connection errors, and the Base64 encoding of bytes.
 * Errors from different layers get different prefixes, so a reader can tell a network failure from
 * a protocol one.
 */
#include "websocket/ws_error.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/websocket/error.hpp>

#include "text/base64.h"
#include "websocket/ws_event.h"

namespace quorvelin::websocket {
namespace {

TEST(WsError, StatusTextsUseTheRegisteredPhrase) {
  EXPECT_EQ(status_text(101), "101 Switching Protocols");
  // 299 has no registered phrase: the status text falls back to the bare number, while the
  // declined-upgrade message adds a placeholder.
  EXPECT_EQ(status_text(299), "299");
  EXPECT_EQ(describe_declined_upgrade(404), "HTTP error: 404 Not Found");
  EXPECT_EQ(describe_declined_upgrade(299), "HTTP error: 299 <unknown status code>");
}

TEST(WsError, DescriptionsNameTheLayer) {
  EXPECT_EQ(describe_error(boost::asio::error::connection_refused), "IO error: Connection refused");
  EXPECT_EQ(describe_error(boost::asio::error::host_not_found),
            "IO error: could not resolve to any address");
  EXPECT_EQ(describe_error(boost::asio::error::operation_aborted), "IO error: Operation canceled");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the library's own wording open.
  EXPECT_EQ(describe_error(boost::beast::websocket::error::bad_sec_accept)
                .rfind("WebSocket protocol error: ", 0),
            0u);
}

TEST(WsEvent, Base64IsStandardAndPadded) {
  struct Case {
    std::string bytes, text;
  };
  // The bits of fb ff bf split into 62, 63, 62, 63, which gives "+/+/" and tells the standard
  // alphabet from the URL-safe one. The explicit length 2 keeps the leading NUL byte.
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"f", "Zg=="},
                                         {"fo", "Zm8="},
                                         {"foo", "Zm9v"},
                                         {"\xfb\xff\xbf", "+/+/"},
                                         {std::string("\0\x01", 2), "AAE="}})
    EXPECT_EQ(text::base64_encode(c.bytes), c.text);
}

}  // namespace
}  // namespace quorvelin::websocket
