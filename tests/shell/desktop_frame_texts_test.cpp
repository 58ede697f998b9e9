// A long frame laid out for the window's page: its long texts apart and unescaped, the rest as
// JSON with a mark for each. Read in any slices, with any amount of work per read, the layout
// gives back exactly the frame's value; only the long member values of the frame's first object
// levels are taken out, and nothing is held once it has been read or let go.

#include "shell/desktop_frame_texts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvelin {
namespace {

using nlohmann::json;

std::string read_all(FrameTexts& texts, std::size_t slice, std::size_t work) {
  std::string laid_out;
  std::vector<char> buffer(slice);
  while (!texts.finished()) laid_out.append(buffer.data(), texts.read(buffer.data(), slice, work));
  EXPECT_EQ(texts.held(), 0u);
  return laid_out;
}

struct Layout {
  json envelope;
  std::vector<std::string> texts;
};

Layout split(const std::string& laid_out) {
  std::size_t newline = laid_out.rfind('\n');
  json trailer = json::parse(laid_out.substr(newline + 1));
  std::size_t envelope_bytes = trailer[0];
  Layout layout{json::parse(laid_out.substr(newline - envelope_bytes, envelope_bytes)), {}};
  std::size_t at = 0;
  for (std::size_t i = 1; i < trailer.size(); ++i) {
    std::size_t bytes = trailer[i];
    layout.texts.push_back(laid_out.substr(at, bytes));
    at += bytes;
  }
  EXPECT_EQ(at + envelope_bytes, newline);
  return layout;
}

// The marks replaced by their texts.
json put_back(json value, const std::vector<std::string>& texts) {
  if (value.is_object() && value.size() == 1 && value.contains(std::string("\0longText", 9)))
    return texts.at(value.begin()->get<std::size_t>());
  if (value.is_structured())
    for (auto& inner : value) inner = put_back(inner, texts);
  return value;
}

// About 1.1 MB as written: every escape JSON has, raw multi-byte characters, and a character
// beyond the basic plane written as a pair of \u escapes.
std::string long_written(char fill) {
  std::string unit = R"(q\"b\\s\/f\b\f\n\r\t u\u00e9\u2713\ud83d\ude00 ünï ✓ )";
  unit += fill;
  std::string written;
  while (written.size() <= PageFrame::kPieceBytes) written += unit;
  return written;
}

TEST(DesktopFrameTexts, GivesBackTheFrameExactlyInAnySlicesAndSteps) {
  const std::string body = long_written('a');
  const std::string frame =
      R"({"id":7,"ok":{"status":200,"body":")" + body + R"(","short":"x\"y","headers":{"a":"b"}}})";
  const json expected = json::parse(frame);
  for (auto [slice, work] : std::vector<std::pair<std::size_t, std::size_t>>{
           {8192, 64 * 1024}, {1, 7}, {5, 1}, {1 << 22, 1 << 22}}) {
    FrameTexts texts(PageFrame(R"({"id":7,"ok":)", frame.substr(13, frame.size() - 14), "}"));
    Layout layout = split(read_all(texts, slice, work));
    ASSERT_EQ(layout.texts.size(), 1u) << slice << "/" << work;
    EXPECT_EQ(layout.texts[0], expected["ok"]["body"].get<std::string>());
    EXPECT_EQ(put_back(layout.envelope, layout.texts), expected);
    // What is left is small, with its short texts as they were.
    EXPECT_LT(layout.envelope.dump().size(), 200u);
    EXPECT_EQ(layout.envelope["ok"]["short"], "x\"y");
  }
}

TEST(DesktopFrameTexts, TakesOutOnlyLongMemberValuesOfTheFirstObjectLevels) {
  const std::string text = "\"" + long_written('z') + "\"";
  struct Case {
    std::string frame;
    std::size_t texts;
  };
  const std::string exact(PageFrame::kPieceBytes, 'e');
  const std::vector<Case> cases = {
      {R"({"id":1,"ok":{"body":)" + text + R"(,"nested":{"more":)" + text + "}}}", 2},
      {R"({"event":"e","id":2,"payload":)" + text + "}", 1},
      {R"({"id":1,"ok":[)" + text + "]}", 0},
      {R"({"id":1,"ok":{"a":{"b":{"deep":)" + text + "}}}}", 0},
      {R"({"id":1,"ok":{)" + text + ":1}}", 0},
      {R"({"id":1,"ok":{"exactly":")" + exact + "\"}}", 0},
      {R"({"id":1,"ok":"short"})", 0},
  };
  for (const Case& test : cases) {
    FrameTexts texts{PageFrame(test.frame)};
    std::string laid_out = read_all(texts, 8192, 64 * 1024);
    Layout layout = split(laid_out);
    EXPECT_EQ(layout.texts.size(), test.texts) << test.frame.substr(0, 40);
    EXPECT_EQ(put_back(layout.envelope, layout.texts), json::parse(test.frame));
    // A frame with nothing taken out is served as it is, before its trailer.
    if (test.texts == 0) {
      EXPECT_EQ(laid_out.substr(0, test.frame.size()), test.frame);
    }
  }
}

TEST(DesktopFrameTexts, HoldsWhatIsLeftAndLetsGoOfAll) {
  const std::string frame = R"({"id":1,"ok":{"body":")" + long_written('h') + "\"}}";
  FrameTexts texts{PageFrame(frame)};
  EXPECT_EQ(texts.held(), frame.size());
  std::vector<char> buffer(4096);
  std::size_t got = 0;
  while (got == 0) got = texts.read(buffer.data(), buffer.size(), 4096);
  EXPECT_LT(texts.held(), frame.size());
  texts.let_go();
  EXPECT_EQ(texts.held(), 0u);
  EXPECT_TRUE(texts.finished());
}

}  // namespace
}  // namespace quorvelin
