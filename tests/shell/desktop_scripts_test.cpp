#include "shell/desktop_scripts.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The script engine keeps small allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk\n";
}
#endif

namespace quorvelin {
namespace {

// What a page made of a batch: each frame whole, and whether it came by address.
struct Received {
  std::string text;
  bool by_address = false;
  bool operator==(const Received&) const = default;
};

// One engine for the whole program, never torn down: the engine's teardown runs libstdc++ code
// that the sanitizer build has instrumented, whose type checks do not know the engine's types.
JSCContext* engine() {
  static JSCContext* const context = jsc_context_new();
  return context;
}

JSCValue* run_script(std::string_view script) {
  JSCValue* value = jsc_context_evaluate(engine(), script.data(), script.size());
  JSCException* exception = jsc_context_get_exception(engine());
  EXPECT_EQ(exception, nullptr) << jsc_exception_get_message(exception);
  jsc_context_clear_exception(engine());
  return value;
}

std::string text_of(JSCValue* value) {
  char* utf8 = jsc_value_to_string(value);
  std::string text = utf8;
  g_free(utf8);
  return text;
}

// Runs every script of the batch in a real script engine, with the page's receiver; a long frame
// is taken as the page would fetch it. Gives what the page received and the scripts' sizes.
std::vector<Received> run_in_page(std::vector<PageFrame> frames, std::vector<std::size_t>* sizes) {
  g_object_unref(run_script(R"JS(
    var window = globalThis, got = [];
    window.__quorvelinReceive = (text) => { got.push(text); };)JS"));
  std::vector<Received> received;
  auto take_scripts_frames = [&] {
    JSCValue* got = run_script("got.splice(0)");
    JSCValue* length = jsc_value_object_get_property(got, "length");
    for (int i = 0, n = jsc_value_to_int32(length); i < n; ++i) {
      JSCValue* text = jsc_value_object_get_property_at_index(got, i);
      received.push_back({text_of(text), false});
      g_object_unref(text);
    }
    for (JSCValue* value : {length, got}) g_object_unref(value);
  };
  DesktopScripts scripts(std::move(frames));
  while (auto step = scripts.next()) {
    if (auto* script = std::get_if<std::string>(&*step)) {
      if (sizes) sizes->push_back(script->size());
      g_object_unref(run_script(*script));
    } else {
      take_scripts_frames();
      received.push_back({std::get<PageFrame>(*step).text(), true});
    }
  }
  take_scripts_frames();
  return received;
}

// Text of `bytes` bytes whose characters are three bytes long, so that plain cuts would fall
// inside them, with what a script literal must escape spread through it.
std::string awkward_text(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes)
    text += "\xE2\x82\xAC\"\\\n\t\x01\xE2\x80\xA8\xE2\x80\xA9\xF0\x9F\x98\x80 ok";
  return text;
}

TEST(DesktopScripts, ShortFramesGoTogetherInOrderWithinTheBound) {
  std::vector<PageFrame> frames;
  std::vector<Received> expected;
  for (int i = 0; i < 300; ++i) {
    std::string text =
        "{\"id\":" + std::to_string(i) + ",\"ok\":\"" + std::string(10000, 'x') + "\"}";
    expected.push_back({text, false});
    frames.emplace_back(std::move(text));
  }
  std::vector<std::size_t> sizes;
  EXPECT_EQ(run_in_page(std::move(frames), &sizes), expected);
  // 300 frames of 10 kB: a few scripts, none far past the bound.
  EXPECT_EQ(sizes.size(), 3u);
  for (std::size_t size : sizes) EXPECT_LE(size, PageFrame::kPieceBytes + 64 * 1024);
}

TEST(DesktopScripts, LongFramesGoByAddressWholeAndInOrder) {
  // The answer's value stays apart from its head and tail, as the command left it.
  PageFrame answer("{\"id\":7,\"ok\":\"", awkward_text(3 * PageFrame::kPieceBytes), "\"}");
  const std::string whole = answer.text();
  std::vector<PageFrame> frames;
  frames.emplace_back("{\"event\":\"before\"}");
  frames.push_back(std::move(answer));
  // What a script literal must escape, spread through a short frame.
  frames.emplace_back("{\"event\":\"after\",\"payload\":\"", awkward_text(5000), "\"}");
  const std::string after = frames.back().text();
  frames.emplace_back(PageFrame("", awkward_text(PageFrame::kPieceBytes + 1), ""));
  const std::string last = frames.back().text();
  // Just within the bound: still in a script.
  frames.emplace_back(PageFrame("", std::string(PageFrame::kPieceBytes, 'x'), ""));

  std::vector<std::size_t> sizes;
  std::vector<Received> received = run_in_page(std::move(frames), &sizes);
  ASSERT_EQ(received.size(), 5u);
  EXPECT_EQ(received[0], (Received{"{\"event\":\"before\"}", false}));
  EXPECT_EQ(received[1], (Received{whole, true}));
  EXPECT_EQ(received[2], (Received{after, false}));
  EXPECT_EQ(received[3], (Received{last, true}));
  EXPECT_EQ(received[4], (Received{std::string(PageFrame::kPieceBytes, 'x'), false}));
  EXPECT_EQ(sizes.size(), 3u);
}

TEST(DesktopScripts, TheFetchScriptTellsWhetherThePageTookTheAddress) {
  const std::string address = "quorvelin://app/__frames/ab\"c\xE2\x80\xA8";
  g_object_unref(run_script("delete globalThis.__quorvelinFetchFrame"));
  JSCValue* untaken = run_script(fetch_frame_script(address));
  EXPECT_TRUE(jsc_value_is_boolean(untaken) && !jsc_value_to_boolean(untaken));
  g_object_unref(untaken);

  g_object_unref(
      run_script("var asked = []; globalThis.__quorvelinFetchFrame = (a) => { asked.push(a); };"));
  JSCValue* taken = run_script(fetch_frame_script(address));
  EXPECT_TRUE(jsc_value_is_boolean(taken) && jsc_value_to_boolean(taken));
  JSCValue* asked = run_script("asked.length === 1 ? asked[0] : ''");
  EXPECT_EQ(text_of(asked), address);
  for (JSCValue* value : {taken, asked}) g_object_unref(value);
}

TEST(DesktopScripts, AnEmptyBatchHasNoScript) {
  DesktopScripts scripts({});
  EXPECT_FALSE(scripts.next());
}

}  // namespace
}  // namespace quorvelin
