/*
 * Renders small templates against fixed JSON contexts and compares the resulting text exactly,
 * which pins down tags, blocks, loops, paths and literals. Most tests hand a table of rows to one
 * helper that renders every row separately against the same context, so rows do not depend on each
 * other. Templates that must be built in code, or whose result is random, are rendered directly.
 * Random helpers draw from state that belongs to the thread, so the test that compares draws seeds
 * it again before each render.
 */
#include <gtest/gtest.h>

#include <string>

#include "mock/template/random.h"
#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

// A request as the mock server describes it to templates.
Json request_context() {
  // Several fields exist to collide. `keys` holds two names that differ only in case, `a` holds an
  // empty key for the path `a..b`, and the items of `xs` have a field named like the helper
  // `upper`. `body.upper` has that name too but does not sit at the root, so it must not hide the
  // helper. Loops over objects print their keys, so adding a field to `obj` or `params` changes
  // expected texts.
  return Json::parse(R"({"request": {
    "method": "POST", "path": "/api/users/7", "route": "/users/7", "url": "/api/users/7?page=2",
    "params": {"id": "7"},
    "query": {"page": "2", "empty": ""},
    "headers": {"content-type": "application/json", "x-api-key": "k-1"},
    "cookies": {"session": "abc"},
    "body": {
      "items": [{"name": "a", "id": 1}, {"name": "b", "id": 2}],
      "obj": {"b": 1, "a": 2},
      "keys": {"Name": 1, "name": 2},
      "a": {"": {"b": "deep"}},
      "float": 3.0, "big": 1e20, "tags": [1, "x"], "html": "<b>hi</b>",
      "upper": "field", "user": {"name": "Zoe"}, "none": null, "empty": [], "eobj": {},
      "zero": 0, "etext": "", "no": false,
      "xs": [{"a": 1, "upper": "shadow"}], "nested": [[1, 2], [3]]
    },
    "rawBody": "{}"
  }})");
}

// The expected text is compared as a C string, so a row cannot expect a NUL byte.
struct Case {
  const char* name;
  const char* templ;
  const char* expected;
};

// A failure is reported at the line inside this loop, not at the row, so the name and the template
// are printed to find it. A failing row does not stop the ones after it.
void expect_renders(const Json& context, std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(render_template(&context, c.templ), c.expected) << c.name << ": " << c.templ;
}

TEST(RenderTemplate, WithoutContextOrTagsTextComesBackUnchanged) {
  // A null context differs from an empty one: tags are not evaluated at all and stay in the text,
  // whereas an unknown path in a real context renders as nothing.
  EXPECT_EQ(render_template(nullptr, "Hello {{request.method}}"), "Hello {{request.method}}");
  const Json context = request_context();
  EXPECT_EQ(render_template(&context, "Hello"), "Hello");
  EXPECT_EQ(render_template(&context, ""), "");
}

TEST(RenderTemplate, TagsAndScanning) {
  // A tag ends at the first `}}`, even inside quotes: `{{'a}}b'}}` is the unclosed literal `a`
  // followed by the text `b'}}`. In `{{{request.method}}}` the tag holds `{request.method`, a path
  // that finds nothing, and the third closing brace is left as text. `{{else if x}}` is not an
  // else, so it prints nothing and A and B both belong to the true branch. Bytes that are not
  // valid UTF-8 must pass through unchanged.
  expect_renders(request_context(),
                 {
                     {"unclosed", "a{{b", "a{{b"},
                     {"unclosed after tag", "{{request.method}} x {{ y", "POST x {{ y"},
                     {"first close", "x {{ request.method }} y }}", "x POST y }}"},
                     {"empty", "[{{}}]", "[]"},
                     {"blank", "[{{ }}]", "[]"},
                     {"comment", "[{{! note }}]", "[]"},
                     {"brace next to tag", "{{{request.method}}}", "}"},
                     {"quote does not span close", "{{'a}}b'}}", "ab'}}"},
                     {"unicode trim", "{{\u3000request.method\u00a0}}", "POST"},
                     {"top-level close and else", "a{{/if}}b{{else}}c", "abc"},
                     {"else if is an expression", "{{#if request}}A{{else if x}}B{{/if}}", "AB"},
                     {"html unescaped", "{{request.body.html}}", "<b>hi</b>"},
                     {"whole request", "{{request.params}}", R"({"id":"7"})"},
                     {"invalid utf8 kept", "\xff{{request.method}}\xfe", "\xffPOST\xfe"},
                 });
}

TEST(RenderTemplate, IfUnlessAndTruthiness) {
  // Missing, null, false, 0, empty text and empty arrays are false, but an empty object is true.
  // Only the first positional argument decides: bare `eq` is read as a path and finds nothing, so
  // the comparison needs parentheses, while `x=1` is passed over. For the scope words, item 0
  // prints `f`, `u`, `t` because its index is 0, and item 1 prints `i`, `t`, giving `futit`. A
  // second else prints nothing and its text stays in the else branch, hence `BC`. A closing tag
  // closes the innermost block whatever name it carries.
  expect_renders(
      request_context(),
      {
          {"missing", "{{#if x}}A{{else}}B{{/if}}", "B"},
          {"null", "{{#if request.body.none}}A{{else}}B{{/if}}", "B"},
          {"false", "{{#if request.body.no}}A{{else}}B{{/if}}", "B"},
          {"zero", "{{#if request.body.zero}}A{{else}}B{{/if}}", "B"},
          {"empty text", "{{#if request.body.etext}}A{{else}}B{{/if}}", "B"},
          {"empty array", "{{#if request.body.empty}}A{{else}}B{{/if}}", "B"},
          {"empty object", "{{#if request.body.eobj}}A{{else}}B{{/if}}", "A"},
          {"if without argument", "{{#if}}A{{else}}B{{/if}}", "B"},
          {"unless without argument", "{{#unless}}A{{else}}B{{/unless}}", "A"},
          {"unless truthy", "{{#unless request}}A{{else}}B{{/unless}}", "B"},
          {"never closed", "{{#if request}}A", "A"},
          {"second else ignored", "{{#if x}}A{{else}}B{{else}}C{{/if}}", "BC"},
          {"path named eq", "{{#if eq request.method 'POST'}}A{{else}}B{{/if}}", "B"},
          {"helper in parentheses", "{{#if (eq request.method 'POST')}}A{{else}}B{{/if}}", "A"},
          {"literal conditions", "{{#if 0}}A{{else}}B{{/if}}{{#if 'x'}}C{{/if}}", "BC"},
          {"named argument before the condition", "{{#if x=1 request.method}}A{{else}}B{{/if}}",
           "A"},
          {"bare helper word", "{{#if uuid}}A{{/if}}{{#unless now}}B{{/unless}}", "A"},
          {"fake data", "{{#if faker.city}}A{{/if}}{{#if faker.nothing}}B{{/if}}", "A"},
          {"scope words",
           "{{#each request.body.items}}{{#if @index}}i{{/if}}{{#if @first}}f{{/if}}"
           "{{#unless @last}}u{{/unless}}{{#if this}}t{{/if}}{{#if this.none}}n{{/if}}{{/each}}",
           "futit"},
          {"key", "{{#each request.body.obj}}{{#if @key}}{{@key}}{{/if}}{{/each}}", "ab"},
          {"unknown block renders body", "{{#with x}}A{{else}}B{{/with}}", "A"},
          {"empty block name", "{{#'x'}}A{{/}}", "A"},
          {"any close closes", "{{#each request.body.items}}{{/unless}}after", "after"},
      });
}

// A block's condition is its first argument, yet the others are still evaluated, in order: what
// they draw at random is drawn all the same.
TEST(RenderTemplate, BlockArgumentsAfterTheConditionStillRun) {
  // With one seed the draws come in a fixed order, say r1 and r2. The block uses up r1 without
  // printing it, so the tag behind it prints r2. If the block skipped its second argument, that
  // tag would print r1 instead.
  const Json context = request_context();
  for (const char* block : {"{{#if request (randomInt 1 1000000)}}{{/if}}",
                            "{{#unless x (randomInt 1 1000000)}}{{/unless}}"}) {
    seed_thread_random(5);
    const std::string after =
        render_template(&context, block + std::string("{{randomInt 1 1000000}}"));
    // Without seeding again, this render would go on from where the first one stopped and its
    // numbers could not be compared.
    seed_thread_random(5);
    const std::string both =
        render_template(&context, "{{randomInt 1 1000000}}-{{randomInt 1 1000000}}");
    // The range starts at 1, so no number has a minus sign and the first `-` is the separator;
    // what follows it is the second draw.
    EXPECT_EQ(after, both.substr(both.find('-') + 1)) << block;
  }
}

TEST(RenderTemplate, EachAndRepeat) {
  // Without `sep`, `each` joins its items with nothing and `repeat` with a comma. An empty array,
  // a text or a missing argument sends `each` to its else branch, but `repeat 0` prints nothing at
  // all. Scope words come from the innermost loop that has them: inside a `repeat` within an
  // `each` over an object, `@key` is still the outer key while `@index` and `this` belong to the
  // repeat, which gives `a00a11|` for key `a`. Plain names fall back in the same way, but a field
  // of the item wins over a helper of that name.
  expect_renders(
      request_context(),
      {
          {"array with sep", "{{#each request.body.items sep=','}}{{this.name}}{{/each}}", "a,b"},
          {"empty array else", "{{#each request.body.empty}}x{{else}}none{{/each}}", "none"},
          {"text else", "{{#each request.method}}x{{else}}none{{/each}}", "none"},
          {"no argument else", "{{#each}}x{{else}}none{{/each}}", "none"},
          {"object keys sorted", "{{#each request.body.obj}}{{@key}}={{this}};{{/each}}",
           "a=2;b=1;"},
          {"index first last",
           "{{#each request.body.items}}{{@index}}{{@first}}{{@last}} {{/each}}",
           "0truefalse 1falsetrue "},
          {"bare name from item", "{{#each request.body.items}}{{name}}{{id}}{{/each}}", "a1b2"},
          {"scope words as helper arguments",
           "{{#each request.body.obj}}{{add @index 10}}{{upper @key}}{{concat @first '/' @last}}"
           "{{json this}}{{json @nothing}};{{/each}}",
           "10Atrue/false2null;11Bfalse/true1null;"},
          {"root still reachable", "{{#each request.body.items}}{{request.method}}{{/each}}",
           "POSTPOST"},
          {"nested this", "{{#each request.body.nested}}[{{#each this}}{{this}}{{/each}}]{{/each}}",
           "[12][3]"},
          {"outer fallback",
           "{{#each request.body.items}}{{#repeat 1}}{{name}}{{/repeat}}{{/each}}", "ab"},
          {"scope words from the innermost loop that has them",
           "{{#each request.body.obj}}{{#repeat 2 sep=''}}{{@key}}{{@index}}{{this}}{{#if @last}}"
           "{{this.x}}{{@key.x}}|{{/if}}{{/repeat}}{{/each}}",
           "a00a11|b00b11|"},
          {"this shadows helper", "{{#each request.body.xs}}{{upper 'a'}}{{/each}}", "shadow"},
          {"item object", "{{#each request.body.xs}}{{a}}|{{this}}|{{b}}{{/each}}",
           R"(1|{"a":1,"upper":"shadow"}|)"},
          {"sep followed by space is the root",
           "{{#each request.params sep= ','}}{{this}}{{/each}}", "7"},
          {"repeat", "{{#repeat 3}}{{@index}}{{/repeat}}", "0,1,2"},
          {"repeat empty sep", "{{#repeat 3 sep=''}}{{@index}}{{/repeat}}", "012"},
          {"repeat default 1", "{{#repeat}}x{{/repeat}}", "x"},
          {"repeat zero skips else", "{{#repeat 0}}x{{else}}y{{/repeat}}", ""},
          {"repeat negative", "{{#repeat -4}}x{{/repeat}}", ""},
          {"repeat text count", "{{#repeat ' 2 '}}x{{/repeat}}", "x,x"},
          {"repeat bounds reversed", "{{#repeat 5 2}}x{{/repeat}}", "x,x,x,x,x"},
          {"repeat first last", "{{#repeat 2}}{{@first}}/{{@last}}{{/repeat}}",
           "true/false,false/true"},
          {"repeat this", "{{#repeat 2}}{{this}}{{/repeat}}", "0,1"},
      });
}

TEST(RenderTemplate, RepeatLimitsAndRandomRange) {
  const Json context = request_context();
  const std::string many = render_template(&context, "{{#repeat 99999}}x{{/repeat}}");
  // The count is cut to 10,000, so there are 10,000 letters and 9,999 commas between them, 19,999
  // bytes in all.
  EXPECT_EQ(many.size(), 10000u * 2 - 1);
  // A count far beyond any integer type is cut to the same 10,000. The body is empty, so the 9,999
  // commas are the whole text.
  EXPECT_EQ(render_template(&context, "{{#repeat 1e300}}{{/repeat}}").size(), 9999u);
  // The draws are not seeded, so only the bounds can be checked. With an empty separator the
  // length of the text equals the number of repeats.
  for (int i = 0; i < 50; ++i) {
    const std::string drawn = render_template(&context, "{{#repeat 2 4 sep=''}}x{{/repeat}}");
    EXPECT_GE(drawn.size(), 2u);
    EXPECT_LE(drawn.size(), 4u);
  }
}

TEST(RenderTemplate, PathsAndScopes) {
  // Keys match exactly first and then without regard to case: `name` finds 2, while `NAME` has no
  // exact match and takes the first folded one, `Name`, which is 1. Folding covers case only, so
  // an underscore does not match a hyphen. An index may carry a plus sign, but a minus sign, a
  // trailing letter or a number too large to hold finds nothing rather than some other item. A
  // float from the JSON keeps its form, `3.0`, unlike the literal `7.0` in a template, which
  // prints `7`.
  expect_renders(request_context(),
                 {
                     {"case-folded header", "{{request.headers.Content-Type}}", "application/json"},
                     {"underscore differs", "{{request.headers.CONTENT_TYPE}}", ""},
                     {"exact key wins", "{{request.body.keys.name}}", "2"},
                     {"first folded key", "{{request.body.keys.NAME}}", "1"},
                     {"index", "{{request.body.items.0.id}}", "1"},
                     {"plus index", "{{request.body.items.+0.id}}", "1"},
                     {"negative index", "{{request.body.items.-1.id}}", ""},
                     {"index with letter", "{{request.body.items.1x}}", ""},
                     {"huge index", "{{request.body.items.99999999999999999999}}", ""},
                     {"empty segment", "{{request.body.a..b}}", "deep"},
                     {"float kept", "{{request.body.float}}", "3.0"},
                     {"big float", "{{request.body.big}}", "1e20"},
                     {"key shadows helper in root only", "{{upper 'a'}}", "A"},
                     {"index outside loop", "{{@index}}", ""},
                 });
}

TEST(RenderTemplate, LiteralsQuotingAndEscapes) {
  // Backslashes are doubled for C++, so the template itself holds `\n` or `\'`. Numbers are
  // doubles: 12345678901234567 has no exact double and prints as its neighbour ending in 68. Whole
  // numbers below 9e15 print without a fraction, so 8999999999999999 stays as it is and
  // 9000000000000001 gains `.0`. Values that overflow or are infinite print nothing, and `+5`,
  // `.5` and `-` are not numbers but paths that find nothing. In `'it''s'` the literal ends at the
  // second quote, and the rest does not reach the output.
  expect_renders(request_context(),
                 {
                     {"integer", "{{7}}", "7"},
                     {"integral float", "{{7.0}}", "7"},
                     {"float", "{{7.25}}", "7.25"},
                     {"minus zero", "{{-0}}", "0"},
                     {"exponent", "{{1e20}}", "1e20"},
                     {"seventeen digits", "{{12345678901234567}}", "1.2345678901234568e16"},
                     {"beyond 9e15", "{{9000000000000001}}", "9000000000000001.0"},
                     {"below 9e15", "{{8999999999999999}}", "8999999999999999"},
                     {"small", "{{0.00001}}", "0.00001"},
                     {"tiny", "{{0.000001}}", "1e-6"},
                     {"sixteen", "{{1e16}}", "1e16"},
                     {"overflow", "{{1e400}}", ""},
                     {"minus inf", "{{-inf}}", ""},
                     {"plus is a path", "{{+5}}", ""},
                     {"leading point is a path", "{{.5}}", ""},
                     {"minus alone is a path", "{{-}}", ""},
                     {"true", "{{true}}", "true"},
                     {"null", "{{null}}", ""},
                     {"quoted null", "{{'null'}}", "null"},
                     {"literal ends at quote", "{{'it''s'}}", "it"},
                     {"escaped quote", "{{'a\\'b'}}", "a'b"},
                     {"other quote inside", "{{\"it's\"}}", "it's"},
                     {"newline escape", "{{'line\\nbreak'}}", "line\nbreak"},
                     {"tab escape", "{{'C:\\temp'}}", "C:\temp"},
                     {"r is not an escape", "{{'a\\rb'}}", "arb"},
                     {"double backslash", "{{'a\\\\b'}}", "a\\b"},
                     {"trailing backslash", "{{'ab\\}}", "ab\\"},
                     {"unclosed literal", "{{'abc}}", "abc"},
                     {"unclosed sub-expression", "{{(upper 'x'}}", "X"},
                     {"word then sub-expression", "{{upper(concat 'a' 'b')}}", "AB"},
                     {"stray close paren", "{{) upper 'q'}}", "Q"},
                     {"named argument as value", "{{x=5}}", "5"},
                     {"named at end", "{{x=}}", ""},
                     {"named sub-expression", "{{concat a=(upper 'z')}}", "Z"},
                     {"named quoted", "{{concat a='q r'}}", "q r"},
                     {"equals first belongs to word", "{{=x}}", ""},
                 });
}

// Items of one loop that differ in their keys, so that what a render remembers of one item (where
// a name sat, what the root held) never leaks into the next.
TEST(RenderTemplate, ItemsOfDifferentShapesInOneLoop) {
  // `name` is the third key in the first row, the only key in the second, and then appears under
  // other spellings, so a remembered position is wrong for the next row. The number 5 has no
  // fields at all. The row with nine keys checks a folded match in a larger object. In the first
  // row `b` is a number, so `b.c` must print nothing there and `deep` two rows after the 5 would
  // be wrong: it belongs to the row directly after it.
  const Json context = Json::parse(R"({"request": {"body": {"rows": [
    {"a": 1, "b": 2, "name": "x"}, {"name": "y"}, {"NAME": "z"}, {"Name": "w", "name": "v"}, 5,
    {"b": {"c": "deep"}},
    {"k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "Name": "big"},
    {"lower": "own helper name"}
  ]}}, "shadow": "root"})");
  // In the last case the outer row `x` gives `xyzvxxbigx`: the inner rows 5, `b` and `lower` have
  // no name and each takes the outer `x`. When the outer row has no name either, those places stay
  // empty and the text is `xyzvbig`. The helper case prints `a` for seven rows, then the text of
  // the eighth row's own field.
  expect_renders(
      context,
      {
          {"names by position, fold and size",
           "{{#each request.body.rows}}[{{name}}|{{this.name}}|{{b.c}}]{{/each}}",
           "[x|x|][y|y|][z|z|][v|v|][||][||deep][big|big|][||]"},
          {"a field named like a helper wins in its item only",
           "{{#each request.body.rows}}{{lower 'A'}}{{/each}}", "aaaaaaaown helper name"},
          {"root before items, every time", "{{#each request.body.rows}}{{shadow}}{{/each}}",
           "rootrootrootrootrootrootrootroot"},
          {"an inner item without the name falls back to the outer item",
           "{{#each request.body.rows}}{{#each request.body.rows}}{{name}}{{/each}};{{/each}}",
           "xyzvxxbigx;xyzvyybigy;xyzvzzbigz;xyzvvvbigv;xyzvbig;xyzvbig;xyzvbigbigbigbig;xyzvbig;"},
      });
}

TEST(RenderTemplate, DeepNestingStaysText) {
  const Json context = request_context();
  // Three hundred levels are too deep, and the tag is then kept whole as text, braces included,
  // instead of being rendered in part. Two hundred levels below still render.
  std::string parens(300, '(');
  const std::string deep = "a{{" + parens + "}}b";
  EXPECT_EQ(render_template(&context, deep), deep);
  std::string ok = "{{" + std::string(200, '(') + "upper 'x'" + std::string(200, ')') + "}}";
  EXPECT_EQ(render_template(&context, ok), "X");

  std::string blocks;
  // None of these blocks is closed, so each runs to the end of the text, and every condition is
  // true, so the innermost body reaches the output.
  for (int i = 0; i < 300; ++i) blocks += "{{#if request}}";
  blocks += "x";
  // The first 256 open; the tags beyond them stay text inside the innermost block.
  std::string expected;
  // Of the 300 tags, 300 - 256 = 44 are left over and expected word for word before the `x`.
  for (int i = 0; i < 300 - 256; ++i) expected += "{{#if request}}";
  EXPECT_EQ(render_template(&context, blocks), expected + "x");

  std::string chain = "{{";
  // Named arguments can nest without a single parenthesis, each taking the next as its value, so
  // this chain has to meet a depth limit as well.
  for (int i = 0; i < 1000; ++i) chain += "a=";
  chain += "1}}";
  EXPECT_EQ(render_template(&context, chain), chain);
}

}  // namespace
}  // namespace quorvelin::templates
