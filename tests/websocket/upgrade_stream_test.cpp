#include "websocket/upgrade_stream.h"

#include <gtest/gtest.h>

namespace quorvelin::websocket {
namespace {

// RFC 6455's sample key and its accept value, and a second key with its own.
constexpr const char* kSentKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr const char* kSentAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
constexpr const char* kLibraryKey = "AQIDBAUGBwgJCgsMDQ4PEA==";
constexpr const char* kLibraryAccept = "C/0nmHhBztSRGR1CwL6Tf4ZjwpY=";

TEST(UpgradeAnswer, TheAcceptForTheSentKeyBecomesTheLibrarysOne) {
  struct Case {
    std::string field, expected;
  };
  const std::string status = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n";
  const Case cases[] = {
      {std::string("Sec-WebSocket-Accept: ") + kSentAccept,
       std::string("Sec-WebSocket-Accept: ") + kLibraryAccept},
      {std::string("sec-websocket-accept:\t ") + kSentAccept + " ",
       std::string("sec-websocket-accept:\t ") + kLibraryAccept + " "},
      // Another value stays, for the library to refuse.
      {"Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=",
       "Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA="},
      {"Sec-WebSocket-Accept:", "Sec-WebSocket-Accept:"},
      {std::string("X-Sec-WebSocket-Accept: ") + kSentAccept,
       std::string("X-Sec-WebSocket-Accept: ") + kSentAccept},
  };
  for (const auto& c : cases) {
    // A frame that came with the answer is never looked at.
    std::string frame = std::string("\x81\x02Sec-WebSocket-Accept: ") + kSentAccept;
    EXPECT_EQ(with_library_accept(status + c.field + "\r\n\r\n" + frame, kSentKey, kLibraryKey),
              status + c.expected + "\r\n\r\n" + frame)
        << c.field;
  }
}

}  // namespace
}  // namespace quorvelin::websocket
