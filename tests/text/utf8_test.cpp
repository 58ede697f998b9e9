#include "text/utf8.h"

#include <gtest/gtest.h>

namespace quorvelin::text {
namespace {

TEST(Utf8, RepairsEachIllFormedSequenceWithOneReplacement) {
  const std::string r(kReplacementCharacter);
  struct Case {
    std::string input;
    std::string repaired;
  };
  const Case cases[] = {
      {"", ""},
      {"héllo", "héllo"},
      {"\x80", r},
      {"a\xc3", "a" + r},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"\xe2\x82", r},
      {"\xe2\x82"
       "a",
       r + "a"},
      {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"\xfe\xff", r + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.input), c.repaired);
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.repaired);
  }
}

// Sequence by sequence, with no blocks: what the block-wise check must agree with.
std::size_t plain_valid_prefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t n =
        static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : utf8_sequence_length(bytes.substr(i));
    if (n == 0) break;
    i += n;
  }
  return i;
}

std::string plain_repair(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::string_view rest = bytes.substr(i);
    std::size_t n = static_cast<unsigned char>(rest[0]) < 0x80 ? 1 : utf8_sequence_length(rest);
    if (n > 0) {
      out.append(rest.substr(0, n));
      i += n;
    } else {
      out.append(kReplacementCharacter);
      i += invalid_sequence_length(rest);
    }
  }
  return out;
}

// `length` bytes of text before a sequence under test: ASCII, or two-byte characters (with one
// ASCII byte first for an odd length).
std::string lead_in(std::size_t length, bool multibyte) {
  if (!multibyte) return std::string(length, 'x');
  std::string out(length % 2, 'x');
  for (std::size_t i = 0; i < length / 2; ++i) out += "\xc3\xa9";
  return out;
}

// Each sequence at every place of a 16-byte block and of the next, after ASCII or after other
// multi-byte text, followed by either, or as the last bytes of the input.
TEST(Utf8, BlockWiseCheckAgreesWithThePlainOneAtEveryPosition) {
  const std::string sequences[] = {
      // well-formed: the lowest and highest of each length, either side of the surrogates
      "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf",
      "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "\xf0\x9f\x98\x80",
      // overlong
      "\xc0\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf",
      // surrogates
      "\xed\xa0\x80", "\xed\xbf\xbf",
      // above U+10FFFF
      "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
      // truncated
      "\xc3", "\xe2\x82", "\xf0\x9f\x98",
      // stray continuation, bytes that never occur, a sequence broken by ASCII
      "\x80", "\xbf", "\xfe", "\xff", "\xe2\x82z"};
  const std::string fillers[] = {"", std::string(40, 'a'),
                                 "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z" + std::string(30, 'b')};
  for (const std::string& sequence : sequences)
    for (bool multibyte : {false, true})
      for (std::size_t at = 0; at <= 33; ++at)
        for (const std::string& filler : fillers) {
          std::string input = lead_in(at, multibyte) + sequence + filler;
          SCOPED_TRACE(testing::PrintToString(input));
          std::size_t expected = plain_valid_prefix(input);
          EXPECT_EQ(valid_prefix_length(input), expected);
          EXPECT_EQ(is_valid_utf8(input), expected == input.size());
          EXPECT_EQ(to_valid_utf8(input), plain_repair(input));
        }
}

TEST(Utf8, CompletePrefixHoldsBackOnlyAnUnfinishedLastSequence) {
  EXPECT_EQ(complete_prefix_length("abc"), 3u);
  EXPECT_EQ(complete_prefix_length("ab\xe2\x82"), 2u);
  EXPECT_EQ(complete_prefix_length("ab\xf0"), 2u);
  EXPECT_EQ(complete_prefix_length("ab\xe2\x82\xac"), 5u);
  // A byte that can never start a sequence is not held back: the repair handles it.
  EXPECT_EQ(complete_prefix_length("ab\xff"), 3u);
  EXPECT_EQ(complete_prefix_length("ab\xe2z"), 4u);
}

}  // namespace
}  // namespace quorvelin::text
