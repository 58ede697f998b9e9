#include "mock/template/template_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

TEST(TemplateCache, SameTextIsCompiledOnceAndDifferentTextsApart) {
  TemplateCache cache;
  std::string text = "a {{x}} b";
  const auto first = cache.get(text);
  text[0] = 'c';  // the cache keeps its own copy, not the caller's text
  const auto other = cache.get(text);
  EXPECT_NE(first, other);
  EXPECT_EQ(first->text, "a {{x}} b");
  EXPECT_EQ(cache.get("a {{x}} b"), first);
  EXPECT_EQ(cache.get(std::string("c {{x}} b")), other);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(TemplateCache, KeepsToItsBoundsDroppingTheLeastRecentlyUsed) {
  TemplateCache cache({.max_entries = 3, .max_weight = 1u << 20});
  const auto kept = cache.get("{{0}}");
  for (int i = 1; i < 10; ++i) {
    cache.get("{{" + std::to_string(i) + "}}");
    EXPECT_EQ(cache.get("{{0}}"), kept);  // used every round, so never the one to go
  }
  EXPECT_EQ(cache.size(), 3u);
  const auto compiled_again = cache.get("{{1}}");
  EXPECT_EQ(compiled_again->text, "{{1}}");

  TemplateCache light({.max_entries = 100, .max_weight = 64u << 10});
  const std::string heavy(32u << 10, 'x');
  EXPECT_EQ(light.get(heavy)->text, heavy);  // compiled, but heavier than a quarter: not kept
  EXPECT_EQ(light.size(), 0u);
  for (int i = 0; i < 100; ++i) light.get(std::string(4u << 10, 'a' + i % 26) + std::to_string(i));
  EXPECT_LE(light.weight(), 64u << 10);
  EXPECT_LT(light.size(), 100u);
}

TEST(RenderTemplate, RepeatedAndSimilarTextsRenderAsWritten) {
  const Json context = Json::parse(R"({"request": {"a": "A", "b": "B", "n": [1, 2]}})");
  struct Case {
    std::string templ;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"{{request.a}}", "A"},
      {"{{request.b}}", "B"},
      {"{{request.a}} ", "A "},
      {"{{#each request.n}}{{this}}{{/each}}", "12"},
      {"{{#each request.n}}{{@index}}{{/each}}", "01"},
      {"x{{request.a}}", "xA"},
  };
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) EXPECT_EQ(render_template(&context, c.templ), c.expected);
}

TEST(RenderTemplate, TextChangedInPlaceRendersAsItNowReads) {
  const Json context = Json::parse(R"({"request": {"a": "A", "b": "B"}})");
  std::string templ = "<{{request.a}}>";
  EXPECT_EQ(render_template(&context, templ), "<A>");
  templ[11] = 'b';  // same buffer, same length, one letter apart
  EXPECT_EQ(render_template(&context, templ), "<B>");
  templ[11] = 'a';
  EXPECT_EQ(render_template(&context, templ), "<A>");
}

TEST(RenderTemplate, OneTemplateRendersAnySizeAfterAnother) {
  // The output of one template is reserved from its last size: a huge render followed by tiny
  // ones and the other way round must each come out whole.
  const std::string templ = "[{{#each request.items}}{{this}}{{/each}}]";
  auto context_of = [](std::size_t count, std::size_t width) {
    Json items = Json::array();
    for (std::size_t i = 0; i < count; ++i) items.push_back(std::string(width, 'a' + i % 26));
    return Json{{"request", {{"items", std::move(items)}}}};
  };
  const Json huge = context_of(40000, 40);  // 1.6 MB, beyond what is ever reserved
  const Json tiny = context_of(1, 1);
  const Json none = context_of(0, 0);
  const std::string huge_text = render_template(&huge, templ);
  ASSERT_EQ(huge_text.size(), 40000u * 40 + 2);
  EXPECT_EQ(huge_text.substr(0, 42), "[" + std::string(40, 'a') + std::string(1, 'b'));
  EXPECT_EQ(huge_text.back(), ']');
  EXPECT_EQ(render_template(&tiny, templ), "[a]");
  EXPECT_EQ(render_template(&none, templ), "[]");
  EXPECT_EQ(render_template(&huge, templ), huge_text);
  EXPECT_EQ(render_template(&tiny, templ), "[a]");
}

TEST(RenderTemplate, ThreadsShareCompiledTemplates) {
  const Json context = Json::parse(R"({"request": {"items": [{"v": 1}, {"v": 2}, {"v": 3}]}})");
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const int n = (i + t) % 20;  // texts the threads have in common
        const std::string templ =
            "{{#each request.items}}{{v}}{{/each}}-" + std::to_string(n) + "{{request.none}}";
        if (render_template(&context, templ) != "123-" + std::to_string(n)) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace quorvelin::templates
