// A render spends at most its limits, however the template multiplies its work or its output.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

using namespace std::chrono_literals;

// Brace pairs of a key and a value become JSON objects, so a template reaches the text as
// `request.body`. The three items are fixed, whatever the body.
Json context_with_body(std::string body) {
  return Json{{"request", {{"body", std::move(body)}, {"items", Json::array({1, 2, 3})}}}};
}

// Each template is short, but what it asks for grows by multiplication, so limits on the
// template's own length would catch none of them.
TEST(RenderLimits, WorkAndOutputBeyondTheLimitsStopTheRender) {
  const Json context = context_with_body(std::string(100'000, 'b'));
  struct Case {
    const char* name;
    std::string templ;
    RenderStop reason;
  };
  // In the first row 100 innermost loops use up the 1,000,000 steps after about 1 MB of commas,
  // well under 8 MiB, so steps run out first. One replace of the 100,000-byte body inserts 8 bytes
  // at 100,001 places and gives 900,008 bytes, so the tenth repeat passes 8,388,608. The chained
  // replaces grow from 900,008 to 2,700,026 to 10,800,107 bytes although `length` would print a
  // few digits: intermediate values count too.
  const Case cases[] = {
      {"nested repeats",
       "{{#repeat 10000}}{{#repeat 10000}}{{#repeat 10000}}{{/repeat}}{{/repeat}}"
       "{{/repeat}}",
       RenderStop::TooManySteps},
      {"repeats inside each",
       "{{#each request.items}}{{#repeat 10000}}{{#repeat 10000}}"
       "{{/repeat}}{{/repeat}}{{/each}}",
       RenderStop::TooManySteps},
      {"replace between every character",
       "{{#repeat 10000}}{{replace request.body '' 'xxxxxxxx'}}{{/repeat}}", RenderStop::TooLarge},
      {"replace of replace in one tag",
       "{{length (replace (replace (replace request.body '' 'xxxxxxxx') '' 'xx') '' 'xxx')}}",
       RenderStop::TooLarge},
      {"join with a large separator", "{{length (join (split request.body '') request.body)}}",
       RenderStop::TooLarge},
      {"concat of large values", "{{#repeat 1000}}{{concat request.body request.body}}{{/repeat}}",
       RenderStop::TooLarge},
      {"separators alone", "{{#repeat 10000 sep=request.body}}{{/repeat}}", RenderStop::TooLarge},
      {"a condition's later argument",
       "{{#if 1 (replace (replace (replace request.body '' 'xxxxxxxx') '' 'xx') '' 'xxx')}}"
       "{{/if}}",
       RenderStop::TooLarge},
  };
  const RenderLimits limits{1'000'000, std::size_t{8} << 20, nullptr};
  for (const Case& c : cases) {
    RenderOutcome outcome = render_template_within(&context, c.templ, limits);
    // The assertion guards the dereference below; when it fails it leaves the whole test, so later
    // rows do not run.
    ASSERT_TRUE(outcome.stop) << c.name;
    EXPECT_EQ(*outcome.stop, c.reason) << c.name;
    EXPECT_TRUE(outcome.text.empty()) << c.name;
  }
}

TEST(RenderLimits, DefaultLimitsBoundTheRenderAndSayWhy) {
  const Json context = context_with_body("b");
  const std::string nested =
      "{{#repeat 10000}}{{#repeat 10000}}{{#repeat 10000}}{{/repeat}}{{/repeat}}{{/repeat}}";
  // The template asks for about 10^12 steps. The default of 10,000,000 is reached after about 10
  // MB of commas, so the 64 MiB output limit does not get in first.
  RenderOutcome outcome = render_template_within(&context, nested, RenderLimits{});
  ASSERT_TRUE(outcome.stop);
  EXPECT_EQ(describe(*outcome.stop, RenderLimits{}),
            "the template repeats more than 10000000 times in one render");
  EXPECT_EQ(describe(RenderStop::TooLarge, RenderLimits{}),
            "the template's output is larger than 64 MiB");
  // The plain form keeps its promise of a text, and gives none of a stopped render.
  EXPECT_EQ(render_template(&context, nested), "");
}

TEST(RenderLimits, WorkWithinTheLimitsIsUntouched) {
  const Json context = context_with_body("ab");
  // With the default comma the first template would write 10 x 8 + 9 = 89 separators and pass 64
  // bytes, hence `sep=''` in both repeat templates.
  const RenderLimits limits{100, 64, nullptr};
  // Every item counts, outer ones too: 10 + 10 x 9 items are exactly 100 steps.
  RenderOutcome exact = render_template_within(
      &context, "{{#repeat 10 sep=''}}{{#repeat 9 sep=''}}{{/repeat}}{{/repeat}}", limits);
  EXPECT_FALSE(exact.stop);
  // One more outer item makes 11 + 11 x 9 = 110 steps, while exactly 100 still passes above.
  EXPECT_TRUE(
      render_template_within(
          &context, "{{#repeat 11 sep=''}}{{#repeat 9 sep=''}}{{/repeat}}{{/repeat}}", limits)
          .stop);
  RenderOutcome small = render_template_within(&context, "{{replace request.body '' '-'}}", limits);
  EXPECT_FALSE(small.stop);
  EXPECT_EQ(small.text, "-a-b-");
  // The 64 literal bytes and the 2 bytes of the body make 66, so plain text counts towards the
  // output as well as helper results.
  EXPECT_EQ(
      render_template_within(&context, std::string(64, 'x') + "{{request.body}}", limits).stop,
      RenderStop::TooLarge);
}

TEST(RenderLimits, ACancelledRenderEndsEarly) {
  const Json context = context_with_body("b");
  std::atomic<bool> cancelled{false};
  // Both numbers are the largest their types hold, which leaves the flag as the only practical way
  // to end this render.
  const RenderLimits limits{~std::uint64_t{0}, ~std::size_t{0}, &cancelled};
  // The thread writes the flag through a reference while the render reads it through a pointer, so
  // it must be atomic and outlive both.
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    cancelled = true;
  });
  // Without the flag this would take 10^12 steps.
  RenderOutcome outcome = render_template_within(
      &context,
      "{{#repeat 10000}}{{#repeat 10000}}{{#repeat 10000}}{{/repeat}}{{/repeat}}{{/repeat}}",
      limits);
  // Joining comes before the check because destroying a thread that is still joinable ends the
  // process.
  canceller.join();
  EXPECT_EQ(outcome.stop, RenderStop::Cancelled);
}

}  // namespace
}  // namespace quorvelin::templates
