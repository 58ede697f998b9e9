/*
 * Renders small templates and compares the output, which pins down how each helper treats missing,
 * odd and overflowing arguments. Most tests are tables of template and expected text run against
 * one shared request context. Random helpers cannot be compared that way, so they are drawn many
 * times after a fixed seed and checked for range, form and spread. The time helpers are matched
 * against patterns because their output moves with the clock, while the formatting functions
 * beneath get fixed moments at the end.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "mock/template/clock.h"
#include "mock/template/random.h"
#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

// Gives each test its own context. The body mixes element types in "tags", holds a null in "none",
// and lists the keys of "obj" out of order, so that tests can see text comparison, fallback on
// null and sorted output.
Json helpers_context() {
  return Json::parse(R"({"request": {
    "method": "POST",
    "params": {"id": "7"},
    "query": {"page": "2", "empty": ""},
    "headers": {"x-api-key": "k-1"},
    "cookies": {"session": "abc"},
    "body": {"tags": [1, "x"], "user": {"name": "Zoe"}, "upper": "field", "none": null,
             "list": ["p", "q"], "obj": {"b": [1, {}], "a": []}}
  }})");
}

struct HelperCase {
  const char* templ;
  const char* expected;
};

// Each row is an expectation, not an assertion, so one wrong row does not hide the ones after it.
// The template is printed to tell which row failed.
void expect_helpers(const Json& context, std::initializer_list<HelperCase> cases) {
  for (const HelperCase& c : cases)
    EXPECT_EQ(render_template(&context, c.templ), c.expected) << c.templ;
}

TEST(Helpers, ComparisonsAndLogic) {
  // Equality looks past the type: 1 equals '1', 1.0 equals 1, and null equals the empty text, but
  // letter case counts. Ordering is numeric, so '10' is greater than 9 although it sorts before it
  // as text. A 'nan' is neither less nor greater. With no arguments eq finds two missing values
  // equal, while both and and or give false.
  expect_helpers(helpers_context(), {
                                        {"{{eq 1 '1'}}", "true"},
                                        {"{{eq null ''}}", "true"},
                                        {"{{eq 1 1.0}}", "true"},
                                        {"{{eq '10' 10.0}}", "true"},
                                        {"{{eq 'a' 'A'}}", "false"},
                                        {"{{eq}}", "true"},
                                        {"{{ne 'a' 'b'}}", "true"},
                                        {"{{gt '10' 9}}", "true"},
                                        {"{{lt 'nan' 1}}", "false"},
                                        {"{{gt 'nan' 1}}", "false"},
                                        {"{{gte 2 2}}", "true"},
                                        {"{{lte 3 2}}", "false"},
                                        {"{{and}}", "false"},
                                        {"{{and 1 'x'}}", "true"},
                                        {"{{and 1 0}}", "false"},
                                        {"{{or}}", "false"},
                                        {"{{or 0 '' 'y'}}", "true"},
                                        {"{{not}}", "true"},
                                        {"{{not 0}}", "true"},
                                        {"{{not request}}", "false"},
                                        {"{{eq (toString 1) '1'}}", "true"},
                                    });
}

TEST(Helpers, Arithmetic) {
  // Texts are read as numbers with blanks trimmed, true counts as 1 and unreadable text as 0, so
  // add 1 '2' true is 4. Overflow to infinity renders as nothing, and dividing by zero or taking a
  // remainder by zero gives 0. The remainder takes the sign of its first operand: -7 mod 3 is -1.
  // Halves round away from zero, while toInt cuts towards zero and clamps to the 64-bit range. The
  // last row multiplies to a floating-point -0, which must print without its sign.
  expect_helpers(helpers_context(), {
                                        {"{{add}}", "0"},
                                        {"{{add 1 '2' true}}", "4"},
                                        {"{{add 0.1 0.2}}", "0.30000000000000004"},
                                        {"{{add ' 5 ' 1}}", "6"},
                                        {"{{add 'abc' 1}}", "1"},
                                        {"{{add '+2' 1}}", "3"},
                                        {"{{add 1e308 1e308}}", ""},
                                        {"{{sub 5 7}}", "-2"},
                                        {"{{subtract 1.5 1}}", "0.5"},
                                        {"{{mul 3 4}}", "12"},
                                        {"{{multiply 0.5 3}}", "1.5"},
                                        {"{{div 10 4}}", "2.5"},
                                        {"{{div 10 5}}", "2"},
                                        {"{{divide 1 0}}", "0"},
                                        {"{{mod 7 0}}", "0"},
                                        {"{{mod -7 3}}", "-1"},
                                        {"{{mod 7.5 2}}", "1.5"},
                                        {"{{round 2.5}}", "3"},
                                        {"{{round -2.5}}", "-3"},
                                        {"{{round 1e300}}", "1e300"},
                                        {"{{toInt -2.9}}", "-2"},
                                        {"{{toInt '1e30'}}", "9223372036854775807"},
                                        {"{{toInt '-inf'}}", "-9223372036854775808"},
                                        {"{{toInt 'nan'}}", "0"},
                                        {"{{toNumber 'x'}}", "0"},
                                        {"{{toNumber '1e400'}}", ""},
                                        {"{{toNumber ' 2.50 '}}", "2.5"},
                                        {"{{toNumber '1e16'}}", "1e16"},
                                        {"{{mul 0 -1}}", "0"},
                                    });
}

TEST(Helpers, Texts) {
  // Positions and lengths count characters, not bytes: 'ação' has length 4. The third substr
  // argument is an end, not a count, so 4 to 2 is empty, and a start of -3 acts as 0. An empty
  // search text matches at both ends and between characters, hence "-a-b-" and the empty first and
  // last parts from split. base64Decode wants full padding and zero leftover bits: 'YWI=' gives
  // "ab", but 'YWJ=' sets an unused bit and gives nothing. '/w==' decodes to the byte 0xFF, which
  // is not UTF-8, and gives nothing either.
  expect_helpers(helpers_context(), {
                                        {"{{toString request.params}}", R"({"id":"7"})"},
                                        {"{{upper 'straße'}}", "STRASSE"},
                                        {"{{lower 'ÀÉÎ'}}", "àéî"},
                                        {"{{upper 'abc'}}", "ABC"},
                                        {"{{lower 'ABCÉ'}}", "abcé"},
                                        {"x{{upper 'ab straße'}}y", "xAB STRASSEy"},
                                        {"x{{upper 'ab\xff'}}y", "xAB\uFFFDy"},
                                        {"{{capitalize 'hELLO'}}", "HELLO"},
                                        {"{{capitalize 'élan'}}", "Élan"},
                                        {"{{capitalize ''}}", ""},
                                        {"[{{trim '\u2003 a b\u00a0\n'}}]", "[a b]"},
                                        {"{{length 'ação'}}", "4"},
                                        {"{{len}}", "0"},
                                        {"{{length null}}", "0"},
                                        {"{{length 123}}", "3"},
                                        {"{{length request.body.tags}}", "2"},
                                        {"{{length request.body.obj}}", "2"},
                                        {"{{concat 'a' 1 null true}}", "a1true"},
                                        {"{{concat}}", ""},
                                        {"{{substr 'abcdef' 2}}", "cdef"},
                                        {"{{substr 'abcdef' -3 2}}", "ab"},
                                        {"{{substr 'abcdef' 4 2}}", ""},
                                        {"{{substr 'abc' 1 99}}", "bc"},
                                        {"{{substr 'ação' 1 3}}", "çã"},
                                        {"{{substr 'abc' 1e300}}", ""},
                                        {"{{replace 'a-b-c' '-' '+'}}", "a+b+c"},
                                        {"{{replace 'aaa' 'aa' 'b'}}", "ba"},
                                        {"{{replace 'ab' '' '-'}}", "-a-b-"},
                                        {"{{replace 'ab'}}", "ab"},
                                        {"{{replace 'çé' '' '|'}}", "|ç|é|"},
                                        {"{{split 'a,b,c' ','}}", R"(["a","b","c"])"},
                                        {"{{split 'abc'}}", R"(["","a","b","c",""])"},
                                        {"{{split '' ','}}", R"([""])"},
                                        {"{{split ',a,' ','}}", R"(["","a",""])"},
                                        {"{{join (split 'a,b,c' ',') '-'}}", "a-b-c"},
                                        {"{{join 'x'}}", "x"},
                                        {"{{join}}", ""},
                                        {"{{join request.body.tags}}", "1x"},
                                        {"{{includes request.body.tags '1'}}", "true"},
                                        {"{{includes request.body.tags 'y'}}", "false"},
                                        {"{{includes 'hello' 'ell'}}", "true"},
                                        {"{{includes}}", "true"},
                                        {"{{json 'a'}}", "\"a\""},
                                        {"{{json}}", "null"},
                                        {"{{json null}}", "null"},
                                        {"{{json request.body.obj}}", R"({"a":[],"b":[1,{}]})"},
                                        {"{{json request.body.obj true}}",
                                         "{\n  \"a\": [],\n  \"b\": [\n    1,\n    {}\n  ]\n}"},
                                        {"{{base64 'hello'}}", "aGVsbG8="},
                                        {"{{base64 ''}}", ""},
                                        {"{{base64 'ab'}}", "YWI="},
                                        {"{{base64Decode 'aGVsbG8'}}", ""},
                                        {"{{base64Decode ' aGVsbG8= '}}", "hello"},
                                        {"{{base64Decode 'YWI='}}", "ab"},
                                        {"{{base64Decode 'YWJ='}}", ""},
                                        {"{{base64Decode 'YQ=='}}", "a"},
                                        {"{{base64Decode 'YR=='}}", ""},
                                        {"{{base64Decode '/w=='}}", ""},
                                        {"{{base64Decode 'Y=Q='}}", ""},
                                        {"{{base64Decode '===='}}", ""},
                                    });
}

TEST(Helpers, RequestFieldsAndDefaults) {
  // The fallback is used for a missing value, a null, an empty text and also for 0, so default 0 5
  // gives 5. Header names match in any letter case. Body paths count list items from 0, so
  // 'list.1' is "q". A whole body that is an object prints as compact JSON with sorted keys. An
  // unknown helper or an unresolved name renders as nothing.
  expect_helpers(
      helpers_context(),
      {
          {"{{default request.query.page 1}}", "2"},
          {"{{default request.query.missing 1}}", "1"},
          {"{{default request.query.empty 1}}", "1"},
          {"{{default 0 5}}", "5"},
          {"{{default 'x'}}", "x"},
          {"{{default}}", ""},
          {"{{queryParam 'page' '1'}}", "2"},
          {"{{queryParam 'nope' '1'}}", "1"},
          {"{{queryParam 'nope'}}", ""},
          {"{{header 'X-Api-Key'}}", "k-1"},
          {"{{cookie 'session'}}", "abc"},
          {"{{urlParam 'id'}}", "7"},
          {"{{body 'user.name' 'n/a'}}", "Zoe"},
          {"{{body 'user.age' 'n/a'}}", "n/a"},
          {"{{body 'none' 'n/a'}}", "n/a"},
          {"{{body 'list.1'}}", "q"},
          {"{{body}}",
           R"({"list":["p","q"],"none":null,"obj":{"a":[],"b":[1,{}]},"tags":[1,"x"],"upper":"field","user":{"name":"Zoe"}})"},
          {"{{upper 'a'}}", "A"},
          {"{{upper request.body.user.name}}", "ZOE"},
          {"{{upper name}}", ""},
          {"{{nohelper 1 2}}", ""},
      });
  // A body that is a text is written as it stands, without the quotes JSON would add.
  const Json text_body = Json::parse(R"({"request": {"body": "plain text"}})");
  EXPECT_EQ(render_template(&text_body, "{{body}}"), "plain text");
}

TEST(Helpers, RandomHelpersStayInTheirRanges) {
  seed_thread_random(42);
  const Json context = helpers_context();
  auto render = [&](const char* t) { return render_template(&context, t); };
  EXPECT_EQ(render("{{randomInt 5 5}}"), "5");
  // When the upper bound lies below the lower one, the lower bound is the result.
  EXPECT_EQ(render("{{randomInt 10 1}}"), "10");
  EXPECT_EQ(render("{{randomFloat 5 1}}"), "5");
  // The lower bound again, now rounded: without a third argument two decimals are kept, so 2.345
  // becomes 2.35.
  EXPECT_EQ(render("{{randomFloat 2.345 1}}"), "2.35");
  // Each bound is finite, but their distance of 2e308 exceeds the largest double. The result is
  // then the lower bound, as it is for an infinite upper bound in the next check.
  EXPECT_EQ(render("{{randomFloat -1e308 1e308}}"), "-1e308");
  EXPECT_EQ(render("{{randomFloat 1 'inf'}}"), "1");
  EXPECT_EQ(render("{{randomItem}}"), "");
  EXPECT_EQ(render("{{randomItem 'only'}}"), "only");
  // A single argument that is not an array is itself the one item to pick, even if it is an
  // object.
  EXPECT_EQ(render("{{randomItem request.params}}"), R"({"id":"7"})");
  EXPECT_EQ(render("{{faker 'nope'}}"), "");
  EXPECT_EQ(render("{{faker}}"), "");

  // Trailing zeros are not printed, so 7 and 7.5 are valid beside 7.25. 100 is allowed because a
  // draw just under it may round up.
  const std::regex two_decimals(R"(\d{1,2}(\.\d{1,2})?|100)");
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::regex upper_uuid(
      "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  const std::regex email(R"([a-z]+\.[a-z]+\d{1,2}@[a-z.]+)");
  std::set<std::string> picks, bools, unit_floats;
  for (int i = 0; i < 300; ++i) {
    const auto r = std::stoll(render("{{randomInt 7}}"));
    EXPECT_TRUE(r >= 0 && r <= 100) << r;
    const auto bounded = std::stoll(render("{{randomInt -3 3}}"));
    EXPECT_TRUE(bounded >= -3 && bounded <= 3) << bounded;
    // This range holds 2^64 values, a count that does not fit in 64 bits. Any integer is in range,
    // so the check is only that something is rendered.
    EXPECT_EQ(render("{{randomInt -9223372036854775808 9223372036854775807}}").empty(), false);
    const std::string f = render("{{randomFloat 0 100 2}}");
    EXPECT_TRUE(std::regex_match(f, two_decimals)) << f;
    // With no decimals a draw between 1 and 2 rounds to one of its ends.
    const std::string whole = render("{{randomFloat 1 2 0}}");
    EXPECT_TRUE(whole == "1" || whole == "2") << whole;
    // 400 decimals are far more than a double can hold. The value must still be printed and, as
    // checked after the loop, stay below 1.
    unit_floats.insert(render("{{randomFloat 0 1 400}}"));
    EXPECT_EQ(render("{{randomFloat 0 1 -400}}"), "0");
    EXPECT_TRUE(std::regex_match(render("{{uuid}}"), uuid));
    // A bare helper name used as an argument is run, so upper gets a fresh UUID and not the word
    // "uuid".
    EXPECT_TRUE(std::regex_match(render("{{upper uuid}}"), upper_uuid));
    EXPECT_TRUE(std::regex_match(render("{{faker 'email'}}"), email));
    // With several arguments the pick is among them; with one array, as in the next line, it is
    // among the array's elements. Both feed one set, which must end up with all five values.
    // Missing one in 300 rounds is practically impossible.
    picks.insert(render("{{randomItem 'a' 'b' 'c'}}"));
    picks.insert(render("{{randomItem request.body.list}}"));
    bools.insert(render("{{randomBool}}"));
  }
  EXPECT_EQ(picks, (std::set<std::string>{"a", "b", "c", "p", "q"}));
  EXPECT_EQ(bools, (std::set<std::string>{"true", "false"}));
  for (const std::string& f : unit_floats) {
    EXPECT_FALSE(f.empty());
    const double value = std::stod(f);
    EXPECT_TRUE(value >= 0 && value < 1) << f;
  }
}

// Wrapping a call in json makes the kind of its value visible: null prints as null and an empty
// text as two quotes, though both write nothing when rendered directly. A rejected time format is
// an empty text, while an unknown fake-data kind is null.
TEST(Helpers, TextHelpersGiveTheSameValueWrittenOrPassedOn) {
  // Some helpers write their text straight into the output; as arguments they still give a
  // value of the same kind: a text, or null for an unknown fake-data kind.
  expect_helpers(helpers_context(),
                 {
                     {"{{json (faker 'nope')}}", "null"},
                     {"{{default (faker 'nope') 'fallback'}}", "fallback"},
                     {"[{{faker.nope}}|{{json faker.nope}}]", "[|null]"},
                     {"{{length (faker 'state')}}|{{length faker.state}}", "2|2"},
                     {"{{length (uuid)}}", "36"},
                     {"{{json (now '%Q')}}", R"("")"},
                     {"{{json (now 'plain')}}", R"("plain")"},
                     {"{{json (upper 'straße')}}", R"("STRASSE")"},
                     {"{{json (lower 'ÀB')}}", R"("àb")"},
                 });
}

TEST(Helpers, ZeroArgumentHelpersWorkAsArguments) {
  const Json context = helpers_context();
  EXPECT_EQ(render_template(&context, "{{length uuid}}"), "36");
  EXPECT_EQ(render_template(&context, "{{length now}}"), "24");
  // The compared number has 13 digits, so timestamp must count milliseconds; a count of seconds
  // would be far smaller.
  EXPECT_EQ(render_template(&context, "{{gt timestamp 1700000000000}}"), "true");
  const std::string r = render_template(&context, "{{toString randomInt}}");
  EXPECT_FALSE(r.empty());
  // The name x is not found, so upper yields an empty text and its length is 0.
  EXPECT_EQ(render_template(&context, "{{length (upper x)}}"), "0");
}

TEST(Helpers, NowFormats) {
  const Json context = helpers_context();
  const std::regex rfc3339(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  EXPECT_TRUE(std::regex_match(render_template(&context, "{{now}}"), rfc3339));
  EXPECT_TRUE(std::regex_match(render_template(&context, "{{now '%d/%m/%Y'}}"),
                               std::regex(R"(\d{2}/\d{2}/\d{4})")));
  // The zone is fixed to UTC, whatever zone the machine runs in, and a doubled percent sign prints
  // one.
  EXPECT_TRUE(std::regex_match(render_template(&context, "{{now '%a %b %z %Z %%'}}"),
                               std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \+0000 UTC %)")));
  EXPECT_TRUE(std::regex_match(render_template(&context, "{{now '%s'}}"), std::regex(R"(\d{10})")));
  // The brackets make an empty result visible. An unknown conversion, a lone percent sign at the
  // end or an oversized width empties the whole output: 'x%' loses its plain "x" too. A format
  // without conversions is copied as it is.
  EXPECT_EQ(render_template(&context, "[{{now '%Q'}}]"), "[]");
  EXPECT_EQ(render_template(&context, "[{{now 'x%'}}]"), "[]");
  EXPECT_EQ(render_template(&context, "[{{now '%999999Y'}}]"), "[]");
  EXPECT_EQ(render_template(&context, "[{{now 'plain'}}]"), "[plain]");
}

}  // namespace
}  // namespace quorvelin::templates

namespace quorvelin::templates {
namespace {

TEST(Clock, Rfc3339FieldsAtTheirEdges) {
  using namespace std::chrono;
  // The last minute of a leap day, with a millisecond part of 7 that must be padded to "007". The
  // form in seconds drops the fraction and does not round up to 59.
  const Clock::time_point leap_day = sys_days{2024y / February / 29} + 23h + 59min + 58s + 7ms;
  EXPECT_EQ(rfc3339_millis(leap_day), "2024-02-29T23:59:58.007Z");
  EXPECT_EQ(rfc3339_seconds(leap_day), "2024-02-29T23:59:58Z");
  EXPECT_EQ(rfc3339_millis(Clock::time_point{}), "1970-01-01T00:00:00.000Z");
  // Before 1970 the count is negative: this moment is -86399.001 seconds. It must be rounded down
  // to -86400, which is midnight; cutting towards zero would give -86399 and print 00:00:01.
  EXPECT_EQ(rfc3339_seconds(sys_days{1969y / December / 31} + 999ms), "1969-12-31T00:00:00Z");
}

}  // namespace
}  // namespace quorvelin::templates
