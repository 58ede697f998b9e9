#include "shell/desktop_scripts.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The script engine keeps small allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk\n";
}
#endif

namespace quorvelin {
namespace {

// What a page made of the scripts: each frame whole, with the number of pieces it came in.
struct Received {
  std::string text;
  int pieces = 0;
  bool operator==(const Received&) const = default;
};

// Runs every script of the batch in a real script engine, with a receiver that joins pieces as
// the page does, and gives what it received and the scripts' sizes.
std::vector<Received> run_in_page(std::vector<PageFrame> frames, std::vector<std::size_t>* sizes) {
  // One engine for the whole program, never torn down: the engine's teardown runs libstdc++ code
  // that the sanitizer build has instrumented, whose type checks do not know the engine's types.
  static JSCContext* const context = jsc_context_new();
  const char* page = R"JS(
    var window = globalThis, got = [], pieces = [];
    window.__quorvelinReceive = (text, more) => {
      pieces.push(text);
      if (more) return;
      got.push([pieces.join(""), pieces.length]);
      pieces = [];
    };)JS";
  g_object_unref(jsc_context_evaluate(context, page, -1));
  DesktopScripts scripts(std::move(frames));
  while (auto script = scripts.next()) {
    if (sizes) sizes->push_back(script->size());
    g_object_unref(jsc_context_evaluate(context, script->data(), script->size()));
    JSCException* exception = jsc_context_get_exception(context);
    EXPECT_EQ(exception, nullptr) << jsc_exception_get_message(exception);
    jsc_context_clear_exception(context);
  }
  std::vector<Received> received;
  JSCValue* got = jsc_context_get_value(context, "got");
  JSCValue* length = jsc_value_object_get_property(got, "length");
  for (int i = 0, n = jsc_value_to_int32(length); i < n; ++i) {
    JSCValue* entry = jsc_value_object_get_property_at_index(got, i);
    JSCValue* text = jsc_value_object_get_property_at_index(entry, 0);
    JSCValue* count = jsc_value_object_get_property_at_index(entry, 1);
    char* utf8 = jsc_value_to_string(text);
    received.push_back({utf8, jsc_value_to_int32(count)});
    g_free(utf8);
    for (JSCValue* value : {count, text, entry}) g_object_unref(value);
  }
  for (JSCValue* value : {length, got}) g_object_unref(value);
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
    expected.push_back({text, 1});
    frames.emplace_back(std::move(text));
  }
  std::vector<std::size_t> sizes;
  EXPECT_EQ(run_in_page(std::move(frames), &sizes), expected);
  // 300 frames of 10 kB: a few scripts, none far past the bound.
  EXPECT_EQ(sizes.size(), 3u);
  for (std::size_t size : sizes) EXPECT_LE(size, PageFrame::kPieceBytes + 64 * 1024);
}

TEST(DesktopScripts, LongFramesArriveWholeFromPiecesCutBetweenCharacters) {
  const std::string body = awkward_text(3 * PageFrame::kPieceBytes + 12345);
  // The answer's value stays apart from its head and tail; pieces cross from one to the next.
  PageFrame answer("{\"id\":7,\"ok\":\"" + std::string(PageFrame::kPieceBytes - 5, 'h'), body,
                   "\"}");
  const std::string whole = answer.text();
  std::vector<PageFrame> frames;
  frames.emplace_back("{\"event\":\"before\"}");
  frames.push_back(std::move(answer));
  frames.emplace_back("{\"event\":\"after\"}");
  frames.emplace_back(PageFrame("", awkward_text(PageFrame::kPieceBytes + 1), ""));
  const std::string last = frames.back().text();

  std::vector<std::size_t> sizes;
  std::vector<Received> received = run_in_page(std::move(frames), &sizes);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0], (Received{"{\"event\":\"before\"}", 1}));
  EXPECT_EQ(received[1].text, whole);
  EXPECT_EQ(received[1].pieces, int(whole.size() / PageFrame::kPieceBytes) + 1);
  EXPECT_EQ(received[2], (Received{"{\"event\":\"after\"}", 1}));
  EXPECT_EQ(received[3], (Received{last, 2}));
  // Escapes make a piece's script longer than its text, never unbounded.
  for (std::size_t size : sizes) EXPECT_LE(size, 3 * PageFrame::kPieceBytes);
}

TEST(DesktopScripts, AnEmptyBatchHasNoScript) {
  DesktopScripts scripts({});
  EXPECT_FALSE(scripts.next());
}

}  // namespace
}  // namespace quorvelin
