// Pure tests of reply helpers, response choice, CORS, content types, previews and the
// pass-through address.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/uuid.h"
#include "mock/context.h"
#include "mock/log_entry.h"
#include "mock/pass_through.h"
#include "mock/reply.h"
#include "mock/response_choice.h"

namespace quorvelin::mock {
namespace {

// A header is replaced by removing the old entry and appending the new one, so "X-Trace" at the
// front becomes "x-trace" at the end. Names match in any letter case, but only as whole names:
// "content-typ" does not find "Content-Type".
TEST(ReplyHelpers, SetAndHasHeader) {
  HeaderList headers{{"X-Trace", "1"}, {"Accept", "a"}};
  set_header(headers, "x-trace", "2");
  EXPECT_EQ(headers, (HeaderList{{"Accept", "a"}, {"x-trace", "2"}}));
  HeaderList typed{{"Content-Type", "text/plain"}};
  EXPECT_TRUE(has_header(typed, "content-type"));
  EXPECT_FALSE(has_header(typed, "content-typ"));
}

// The keys go in as "path", "error" and come out sorted, because a Json object keeps its keys in
// order. Tests that compare body text rely on this.
TEST(ReplyHelpers, JsonReplyIsCompactAndSorted) {
  MockReply reply = json_reply(404, Json{{"path", "/x"}, {"error", "e"}}, "notFound");
  EXPECT_EQ(reply.body, R"({"error":"e","path":"/x"})");
  EXPECT_EQ(reply.headers, (HeaderList{{"Content-Type", "application/json"}}));
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.latencyMs, 0u);
  EXPECT_FALSE(reply.routeId || reply.responseId || reply.fault);
}

// Builds a bodiless GET request. The method matters beyond this helper: kHolds below is true only
// because each context made here is a GET.
MockRequestContext context_with(HeaderList fields, std::string target = "/") {
  return build_request_context(MockRequestHead{"GET", std::move(target), std::move(fields)}, {},
                               {});
}

TEST(Cors, WithAndWithoutOrigin) {
  HeaderList with;
  add_cors_headers(
      context_with({{"Origin", "http://app"}, {"Access-Control-Request-Headers", "x-a"}}), with);
  // The whole list is compared, so the order of the headers counts as well as their values. With
  // an Origin the reply echoes it instead of "*", since browsers refuse "*" together with
  // credentials.
  EXPECT_EQ(
      with,
      (HeaderList{{"Access-Control-Allow-Origin", "http://app"},
                  {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD"},
                  {"Access-Control-Allow-Headers", "x-a"},
                  {"Access-Control-Max-Age", "86400"},
                  {"Access-Control-Allow-Credentials", "true"},
                  {"Vary", "Origin"}}));
  HeaderList without;
  add_cors_headers(context_with({}), without);
  EXPECT_EQ(without.front(),
            (std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "*"}));
  EXPECT_FALSE(has_header(without, "Access-Control-Allow-Credentials"));
  EXPECT_TRUE(has_header(without, "Vary"));

  // Headers the response already carries win, whatever their letter case. The count looks for the
  // exact spelling "Vary", so it would catch a second one added beside "VARY". Headers that are
  // absent, such as Max-Age, are still filled in.
  HeaderList own{{"access-control-allow-origin", "mine"}, {"VARY", "Accept"}};
  add_cors_headers(context_with({{"Origin", "o"}}), own);
  EXPECT_EQ(own[0].second, "mine");
  EXPECT_EQ(std::count_if(own.begin(), own.end(), [](auto& p) { return p.first == "Vary"; }), 0);
  EXPECT_TRUE(has_header(own, "Access-Control-Max-Age"));
}

TEST(InferContentType, Table) {
  // Without a path the body's start decides. Two leading blanks are skipped before "[1]", but
  // after 70 blanks "{}" is plain text, so the search for the first character is bounded.
  const std::pair<std::string, const char*> sniffed[] = {
      {"  [1]", "application/json"},
      {"<?xml version=\"1.0\"?><a/>", "application/xml"},
      {"<p>hi</p>", "text/html; charset=utf-8"},
      {std::string(70, ' ') + "{}", "text/plain; charset=utf-8"},
      {"hello", "text/plain; charset=utf-8"},
      {"   ", "text/plain; charset=utf-8"},
  };
  for (const auto& [body, type] : sniffed) EXPECT_EQ(infer_content_type(body), type) << body;
  // With a path the extension decides, in any letter case, and the "{}" body has no say: "report"
  // and "x.unknown" stay octet streams. A dot in a directory name, as in "a.b/page.htm", does not
  // mislead it.
  const std::pair<const char*, const char*> files[] = {
      {"data.JSON", "application/json"},
      {"report", "application/octet-stream"},
      {"a.b/page.htm", "text/html; charset=utf-8"},
      {"x.md", "text/plain; charset=utf-8"},
      {"img.jpeg", "image/jpeg"},
      {"x.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : files)
    EXPECT_EQ(infer_content_type("{}", std::string_view(path)), type) << path;
}

TEST(BodyPreview, EdgesAtTheLimit) {
  // An empty body gives no preview at all, which differs from a preview that is an empty string.
  EXPECT_EQ(body_preview(""), std::nullopt);
  EXPECT_EQ(body_preview("\xff\xfe"), "[binary data, 2 bytes]");
  // The limit is inclusive: a text of exactly kPreviewLimit bytes comes back whole, with no
  // truncation note.
  std::string exact(kPreviewLimit, 'a');
  EXPECT_EQ(body_preview(exact), exact);

  std::string long_text(300000, 'b');
  // The note starts on its own line with an ellipsis character and gives the size of the full
  // body, not of the part kept.
  EXPECT_EQ(*body_preview(long_text),
            std::string(kPreviewLimit, 'b') + "\n\xE2\x80\xA6 [truncated, 300000 bytes total]");

  // A three-byte character across the limit is left out whole.
  std::string crossing = std::string(kPreviewLimit - 1, 'c') + "\xE2\x82\xAC" + "tail";
  std::string preview = *body_preview(crossing);
  // The kept part holds no newline, so the first one marks where the note begins. Cutting at the
  // limit would keep one byte of the three-byte character, so the cut moves back to kPreviewLimit
  // - 1. The note still counts all bytes, here kPreviewLimit + 6.
  EXPECT_EQ(preview.substr(0, preview.find('\n')), std::string(kPreviewLimit - 1, 'c'));
  EXPECT_NE(preview.find("[truncated, " + std::to_string(crossing.size()) + " bytes total]"),
            std::string::npos);
}

TEST(LogEntryParts, UuidAndTimestampShapes) {
  std::string id = new_uuid_v4();
  // The size is asserted first because the indexes below would otherwise read past a short string.
  // Position 14 is the version digit and position 19 the variant, whose top bits 10 allow only 8,
  // 9, a or b.
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  std::string stamp = utc_timestamp_now();
  ASSERT_EQ(stamp.size(), 24u);
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp[19], '.');
  EXPECT_EQ(stamp.back(), 'Z');
}

MockResponse answer(std::string id, std::vector<MockRule> rules = {}, bool is_default = false) {
  MockResponse response;
  response.id = std::move(id);
  response.rules = std::move(rules);
  response.isDefault = is_default;
  return response;
}

// Holds for no context built by context_with({}), whose target "/" has no query.
const MockRule kNeverHolds{"query", "nothing", "exists", ""};
const MockRule kHolds{"method", "", "equals", "GET"};

TEST(ChooseResponse, RulesThenMode) {
  SequenceCounters counters;
  auto context = context_with({});
  MockRoute route;
  route.id = "r";
  // The response whose rule holds stands last, so choosing it shows that a match beats the earlier
  // responses without rules in each of the three modes.
  route.responses = {answer("a"), answer("b"), answer("ruled", {kHolds})};
  for (const char* mode : {"sequential", "random", "rules"}) {
    route.responseMode = mode;
    EXPECT_EQ(choose_response(counters, route, context)->id, "ruled") << mode;
  }
  route.responses[2].rules = {kNeverHolds};
  route.responseMode = "sequential";
  // Once its rule fails, "ruled" drops out of the rotation and only "a" and "b" take turns.
  // Starting at "a" also shows that the earlier choice by rule in sequential mode did not advance
  // the counter.
  std::string order;
  for (int i = 0; i < 4; ++i) order += choose_response(counters, route, context)->id;
  EXPECT_EQ(order, "abab");
  (*counters.lock())->clear();
  EXPECT_EQ(choose_response(counters, route, context)->id, "a");

  route.responseMode = "Random";  // not the random mode: the default choice
  // The flag sits on the second response so that the default choice can be told from simply taking
  // the first.
  route.responses[1].isDefault = true;
  EXPECT_EQ(choose_response(counters, route, context)->id, "b");
}

TEST(ChooseResponse, AllRuledAndOperators) {
  SequenceCounters counters;
  auto context = context_with({});
  MockRoute route;
  route.id = "all";
  // Each response has rules and none hold. The choice then falls back to the whole list: first the
  // one flagged as default, and in sequential mode all of them in turn, from "x" on.
  route.responses = {answer("x", {kNeverHolds}), answer("y", {kNeverHolds}, true)};
  EXPECT_EQ(choose_response(counters, route, context)->id, "y");
  route.responseMode = "sequential";
  EXPECT_EQ(choose_response(counters, route, context)->id, "x");
  EXPECT_EQ(choose_response(counters, route, context)->id, "y");

  MockRoute any;
  // The failing rule comes first, so "OR" must go on to the second one to match.
  any.responses = {answer("or", {kNeverHolds, kHolds})};
  any.responses[0].rulesOperator = "OR";
  any.responses.push_back(answer("fallback"));
  EXPECT_EQ(choose_response(counters, any, context)->id, "or");
  // These other operator texts, the empty one included, need all rules to hold, so the one failing
  // rule sends the choice to "fallback".
  for (const char* op : {"any", "and", ""}) {
    any.responses[0].rulesOperator = op;
    EXPECT_EQ(choose_response(counters, any, context)->id, "fallback") << op;
  }

  MockRoute empty;
  EXPECT_EQ(choose_response(counters, empty, context), nullptr);
  // A poisoned counter store makes a sequential choice return null although the route has
  // responses, so callers must handle null for more than an empty route.
  counters.poison();
  route.responseMode = "sequential";
  EXPECT_EQ(choose_response(counters, route, context), nullptr);
}

TEST(RequestBody, HeldOnceAndParsedOnlyWithinTheBound) {
  auto context_for = [](std::string body) {
    return build_request_context(MockRequestHead{"POST", "/", {}}, std::move(body), {});
  };
  // Blanks between the brackets are valid JSON, so this is an empty array of exactly
  // kMaxJsonBodyBytes bytes. One more blank keeps it valid, which leaves size as the sole reason
  // for the refusal below; the raw body is still kept whole.
  std::string at_limit = "[" + std::string(kMaxJsonBodyBytes - 2, ' ') + "]";
  EXPECT_TRUE(context_for(at_limit).bodyJson());
  MockRequestContext over = context_for(at_limit + " ");
  EXPECT_FALSE(over.bodyJson()) << "too large a document to parse";
  EXPECT_EQ(over.rawBody().size(), kMaxJsonBodyBytes + 1);

  // The byte 0xFF never occurs in UTF-8. The raw body keeps it, while the text form puts the
  // three-byte replacement character in its place.
  MockRequestContext binary = context_for("a\xff");
  EXPECT_EQ(binary.rawBody(), "a\xff");
  EXPECT_EQ(binary.bodyText, "a\xEF\xBF\xBD");
}

TEST(PassThroughAddress, UrlIsPlainConcatenation) {
  auto context = context_with({}, "/api/users?page=2");
  // Blanks around the base and its trailing slashes go before the request target, query included,
  // is appended. Otherwise "//" would stand before "/api".
  EXPECT_EQ(pass_through_url(" http://127.0.0.1:9000// ", context),
            "http://127.0.0.1:9000/api/users?page=2");
  EXPECT_EQ(pass_through_url("http://h/base", context_with({}, "/users")), "http://h/base/users");
}

TEST(PassThroughAddress, ParsedTargets) {
  struct Case {
    const char* base;
    const char* url;
    const char* sent;  // nullptr: refused
  };
  const Case cases[] = {
      {" http://127.0.0.1:9000// ", "http://127.0.0.1:9000/api/users?page=2",
       "http://127.0.0.1:9000/api/users?page=2"},
      {"HTTP://Example.Invalid:80", "HTTP://Example.Invalid:80/a", "http://example.invalid/a"},
      {"https://h/base", "https://h/base/x#frag", "https://h/base/x"},
      {"http://h", "http://h@evil.invalid/x", nullptr},  // the path "@evil.invalid/x"
      {"http://h:1", "http://h:1*", nullptr},
      {"ws://h", "ws://h/x", nullptr},
      {"not a url", "not a url/x", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse_pass_through_url(c.base, c.url);
    if (c.sent) {
      ASSERT_TRUE(parsed) << c.url << ": " << parsed.error();
      EXPECT_EQ(parsed->text(), c.sent);
    } else {
      EXPECT_FALSE(parsed) << c.url;
    }
  }
}

TEST(PassThroughAddress, SelfTarget) {
  struct Case {
    const char* url;
    std::uint16_t own_port;
    bool self;
  };
  const Case cases[] = {
      {"http://localhost:8080/x", 8080, true},
      {"http://127.0.0.1:8080", 8080, true},
      {"http://[::1]:8080/", 8080, true},
      {"http://0.0.0.0:8080/", 8080, true},
      {"http://LOCALHOST/", 80, true},
      {"http://127.0.0.1:8081/", 8080, false},
      {"http://example.invalid:8080/", 8080, false},
      {"https://localhost/", 80, false},
      {"http://[::ffff:127.0.0.1]:8080/", 8080, true},
      {"http://[0:0:0:0:0:ffff:7f00:1]:8080/", 8080, true},
      {"http://127.1.2.3:8080/", 8080, true},
      {"http://2130706433:8080/", 8080, true},
      {"http://[::]:8080/", 8080, true},
      {"http://app.localhost:8080/", 8080, true},
      {"http://[::ffff:10.0.0.1]:8080/", 8080, false},
      {"http://localhost.example.invalid:8080/", 8080, false},
  };
  for (const auto& c : cases) {
    auto target = url::parse(c.url);
    ASSERT_TRUE(target) << c.url;
    EXPECT_EQ(targets_listener(*target, OwnListener{c.own_port, false}), c.self) << c.url;
  }
}

}  // namespace
}  // namespace quorvelin::mock
