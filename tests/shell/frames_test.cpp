// An event's frame: the same text whatever the payload's size and spare room, a short one in one
// piece and a long one left where it lies.

#include "shell/frames.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvelin {
namespace {

std::string payload_of(std::size_t size) {
  std::string payload = "\"" + std::string(size < 2 ? 0 : size - 2, 'p') + "\"";
  return size == 0 ? std::string() : payload;
}

TEST(EventFrame, TheTextIsTheSameWhateverThePayloadsSizeAndRoom) {
  const std::string head = R"({"event":"mock://log","id":12,"payload":)";
  struct Case {
    std::size_t size;
    std::size_t room;  // spare capacity beyond the payload
  };
  // Sizes around the length at which the frame stops being one text, with and without room
  // for the head in the payload itself.
  for (std::size_t size : {0, 2, 100, 16 * 1024 - 45, 16 * 1024 - 41, 16 * 1024, 200 * 1024})
    for (std::size_t room : {0, 64, 16 * 1024}) {
      std::string payload = payload_of(size);
      payload.reserve(payload.size() + room);
      const std::string expected = head + (size == 0 ? "null" : payload) + "}";
      PageFrame frame = frames::event("mock://log", 12, std::move(payload));
      EXPECT_EQ(frame.text(), expected) << "payload " << size << ", room " << room;
      EXPECT_EQ(frame.size(), expected.size());
    }
}

TEST(EventFrame, ALongPayloadIsNeverCopied) {
  std::string payload = payload_of(1024 * 1024);
  const char* bytes = payload.data();
  PageFrame frame = frames::event("ws-event", 3, std::move(payload));
  EXPECT_EQ(frame.body.data(), bytes);
  EXPECT_EQ(frame.head, R"({"event":"ws-event","id":3,"payload":)");
  EXPECT_EQ(frame.tail, "}");
}

}  // namespace
}  // namespace quorvelin
