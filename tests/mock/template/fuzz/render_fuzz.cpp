// libFuzzer target: renders arbitrary templates against a fixed request and checks that the
// renderer returns, keeps to its contracts and never crashes. Built and run by run.sh.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mock/template/template.h"
#include "mock/template/tokens.h"

namespace {

using quorvelin::Json;

const Json& fixed_context() {
  static const Json context = Json::parse(R"({"request": {
    "method": "POST", "path": "/a/b", "route": "/b", "url": "/a/b?x=1",
    "params": {"id": "7"}, "query": {"x": "1", "Q": ""},
    "headers": {"content-type": "application/json", "x-k": "ção"},
    "cookies": {"s": "v"},
    "body": {"items": [{"n": "a", "v": 1.5}, {"n": "b", "v": -0.0}], "o": {"k": [1, [2, [3]]]},
             "t": "texto", "e": [], "z": 0, "big": 1e300, "u": 18446744073709551615},
    "rawBody": "{}"
  }})");
  return context;
}

// How many times `word` occurs in `text`.
std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Nested loops multiply by design (10000 per "repeat"); keep the fuzzer on other ground.
  if (occurrences(text, "repeat") + occurrences(text, "each") > 1) return 0;

  const std::string rendered = quorvelin::templates::render_template(&fixed_context(), text);
  if (text.find("{{") == std::string_view::npos && rendered != text) __builtin_trap();
  if (quorvelin::templates::render_template(nullptr, text) != text) __builtin_trap();

  (void)quorvelin::templates::tokenize_expression(text);
  (void)quorvelin::templates::lookup_path(fixed_context(), text);
  return 0;
}
