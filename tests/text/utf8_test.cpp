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
