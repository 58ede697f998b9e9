// The "mock://log" entry's JSON text: keys in their fixed order, every part escaped, header maps
// sorted, body previews cut and noted, and a fault shown as such.

#include <gtest/gtest.h>

#include <cstdio>

#include <ctime>
#include <regex>

#include "mock/context.h"
#include "mock/log_entry.h"
#include "mock/reply.h"

namespace quorvelin::mock {
namespace {

// The entry with its fresh parts (id, time stamp, duration) put as "ID", "TIME" and 0, once each
// has been checked for its form.
std::string entry_with_fresh_parts_fixed(std::string entry) {
  // The form of a random UUID: the third group begins with 4 and the fourth with 8, 9, a or b. The
  // anchor also makes the id the entry's first key. The patterns are static so that they are
  // compiled only once.
  static const std::regex id(R"(^\{"id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-)"
                             R"([0-9a-f]{12}")");
  static const std::regex time(R"("timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z")");
  static const std::regex duration(R"("durationMs":\d+,)");
  EXPECT_TRUE(std::regex_search(entry, id)) << entry.substr(0, 60);
  EXPECT_TRUE(std::regex_search(entry, time)) << entry.substr(0, 120);
  entry = std::regex_replace(entry, id, R"({"id":"ID")");
  entry = std::regex_replace(entry, time, R"("timestamp":"TIME")");
  // The duration has no check of its own. If its form were wrong, nothing would be replaced and
  // the caller's comparison with 0 would fail.
  return std::regex_replace(entry, duration, R"("durationMs":0,)");
}

TEST(LogEntryJson, EveryKeyInOrderWithItsPartsEscaped) {
  // Request header names are lowered and repeated ones joined in the order they came, so x-a and
  // X-A become "é, second". The single byte FF is not UTF-8 and shows as the replacement
  // character.
  MockRequestContext context = build_request_context(MockRequestHead{"POST",
                                                                     "/api/it\"ems?x=1&y=%20",
                                                                     {{"Host", "127.0.0.1:1"},
                                                                      {"X-B", "b\"q\\"},
                                                                      {"x-a", "\xC3\xA9"},
                                                                      {"X-A", "second"},
                                                                      {"Z-Bad", "\xFF"}}},
                                                     "{\"k\":\"v\"}\n", "");
  MockReply reply;
  // The entry writes the status as the number it is given, even one that is no valid HTTP status.
  reply.status = 42;
  // Response header names keep their case, so X-Dup and x-dup are two keys. The later X-Dup
  // replaces "1" with "3" and a tab, and byte order puts capitals before small letters.
  reply.headers = {
      {"X-Dup", "1"}, {"x-dup", "2"}, {"Content-Type", "application/json"}, {"X-Dup", "3\t"}};
  reply.body = "ok\x01";
  reply.routeId = "r";
  reply.outcome = "matched";
  EXPECT_EQ(entry_with_fresh_parts_fixed(log_entry_json(
                "s\"1", context, reply, std::chrono::steady_clock::now(), "127.0.0.1:5000")),
            R"({"id":"ID","serverId":"s\"1","timestamp":"TIME","method":"POST",)"
            R"("path":"/api/it\"ems","query":"x=1&y=%20","requestHeaders":{"host":"127.0.0.1:1",)"
            R"("x-a":"é, second","x-b":"b\"q\\","z-bad":"�"},"requestBody":"{\"k\":\"v\"}\n",)"
            R"("status":42,"responseHeaders":{"Content-Type":"application/json","X-Dup":"3\t",)"
            R"("x-dup":"2"},"responseBody":"ok\u0001","durationMs":0,"routeId":"r",)"
            R"("responseId":null,"outcome":"matched","remoteAddr":"127.0.0.1:5000"})");
}

// Short lists and long ones are put in order alike, the last of a name kept either way.
TEST(LogEntryJson, HeaderMapsOfAnyLengthAreInByteOrderWithTheLastOfEachName) {
  // Each name is added twice, so a count of 2 gives four headers and a count of 40 gives eighty.
  for (int count : {2, 16, 17, 40}) {
    MockReply reply;
    reply.status = 200;
    std::string expected;
    // The names go in from the highest to the lowest, the reverse of the order expected in the
    // entry.
    for (int n = count - 1; n >= 0; --n) {
      char name[8];
      // The zero in front makes byte order agree with number order: h02 comes before h10, while h2
      // would come after it.
      std::snprintf(name, sizeof name, "h%02d", n);
      reply.headers.emplace_back(name, "first");
      reply.headers.emplace_back(name, std::to_string(n));
    }
    for (int n = 0; n < count; ++n) {
      char pair[32];
      // For a count of 2 this builds "h00":"0","h01":"1" with a comma before each pair but the
      // first. The value "first" must not show up.
      std::snprintf(pair, sizeof pair, "%s\"h%02d\":\"%d\"", n ? "," : "", n, n);
      expected += pair;
    }
    MockRequestContext context = build_request_context(MockRequestHead{"GET", "/", {}}, "", "");
    std::string entry = log_entry_json("s", context, reply, std::chrono::steady_clock::now(), "");
    // The braces are part of the text searched for, so the map may hold no pair beyond the
    // expected ones.
    EXPECT_NE(entry.find("\"responseHeaders\":{" + expected + "}"), std::string::npos)
        << count << " headers: " << entry;
  }
}

TEST(LogEntryJson, EmptyBinaryAndLongBodiesAndAFault) {
  MockRequestContext context =
      build_request_context(MockRequestHead{"PUT", "/b", {}}, std::string("\xFF\xFE\x00", 3), "");
  MockReply reply;
  reply.status = 200;
  reply.body = "never shown";
  // A fault overrides the rest of the reply: despite the status 200, the body and the outcome
  // "matched", the entry must show status 0, no headers, a null body and the outcome "fault".
  reply.fault = "drop";
  reply.routeId = "r";
  reply.responseId = "a";
  reply.outcome = "matched";
  EXPECT_EQ(entry_with_fresh_parts_fixed(log_entry_json(
                "", context, reply, std::chrono::steady_clock::now(), "127.0.0.1:1")),
            R"({"id":"ID","serverId":"","timestamp":"TIME","method":"PUT","path":"/b",)"
            R"("query":"","requestHeaders":{},"requestBody":"[binary data, 3 bytes]",)"
            R"("status":0,"responseHeaders":{},"responseBody":null,"durationMs":0,)"
            R"("routeId":"r","responseId":"a","outcome":"fault","remoteAddr":"127.0.0.1:1"})");

  // A long body is cut before a character that crosses the limit, and its note is escaped too.
  std::string long_body = std::string(kPreviewLimit - 1, 'c') + "\xE2\x82\xAC" + "\"tail";
  MockRequestContext empty = build_request_context(MockRequestHead{"GET", "/", {}}, "", "");
  MockReply answered;
  answered.status = 200;
  answered.body = long_body;
  answered.outcome = "notFound";
  std::string entry =
      log_entry_json("s", empty, answered, std::chrono::steady_clock::now(), "127.0.0.1:1");
  EXPECT_NE(entry.find(R"("requestBody":null,)"), std::string::npos);
  // The three-byte character begins on the last byte before the limit, so it is left out whole and
  // only the c's remain. The note gives the uncut size: limit - 1, plus 3, plus 5 for the quote
  // and "tail", which is limit + 7.
  EXPECT_NE(entry.find(R"("responseBody":")" + std::string(kPreviewLimit - 1, 'c') +
                       R"(\n… [truncated, )" + std::to_string(long_body.size()) +
                       R"( bytes total]","durationMs":)"),
            std::string::npos);
}

// A body's fixed preview, made once and copied into each entry, is written to the byte as the
// entry writes the body itself: quoted and escaped, null, noted as binary, or cut with its note.
TEST(LogEntryJson, AFixedPreviewShowsTheBodyAsTheEntryWritesIt) {
  // One body for each form of preview: empty, escaped, binary, and cut within a character.
  const std::string bodies[] = {
      "",
      "{\"k\":\"v\\\"\"}\n\t\x01",
      std::string("\xFF\xFE\x00", 3),
      std::string(kPreviewLimit - 1, 'c') + "\xE2\x82\xAC\"tail",
  };
  MockRequestContext context = build_request_context(MockRequestHead{"GET", "/f", {}}, "", "");
  for (const std::string& body : bodies) {
    MockReply reply;
    reply.status = 200;
    reply.body = body;
    reply.outcome = "matched";
    const auto start = std::chrono::steady_clock::now();
    // The entry is first written without a fixed preview, and its text is the standard for the
    // entries below.
    const std::string written =
        entry_with_fresh_parts_fixed(log_entry_json("s", context, reply, start, "127.0.0.1:1"));
    FixedBodyPreview fixed(body);
    // The reply holds only a pointer, so the preview has to live for as long as entries are made
    // from this reply.
    reply.fixedBodyPreview = &fixed;
    // Two entries are made from one preview, so that one which the first use consumed or changed
    // would be noticed.
    for (int entry = 0; entry < 2; ++entry)
      EXPECT_EQ(
          entry_with_fresh_parts_fixed(log_entry_json("s", context, reply, start, "127.0.0.1:1")),
          written)
          << "body of " << body.size() << " bytes, entry " << entry;
    reply.fault = "drop";
    EXPECT_NE(log_entry_json("s", context, reply, start, "1").find(R"("responseBody":null,)"),
              std::string::npos)
        << "a fault shows no body, fixed or not";
  }
}

TEST(LogEntryJson, DurationRunsFromTheStart) {
  MockRequestContext context = build_request_context(MockRequestHead{"GET", "/", {}}, "", "");
  MockReply reply;
  // The start lies 1.5 seconds in the past, so the test need not sleep. The steady clock never
  // runs backwards, which makes 1500 a firm lower bound. The upper bound leaves room for a slow
  // machine, yet microseconds would give at least 1,500,000 and fail.
  std::string entry = log_entry_json(
      "s", context, reply, std::chrono::steady_clock::now() - std::chrono::milliseconds(1500), "a");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(entry, match, std::regex(R"("durationMs":(\d+),)")));
  EXPECT_GE(std::stoi(match[1]), 1500);
  EXPECT_LT(std::stoi(match[1]), 60000);
}

// The time stamp names the very millisecond it was taken in.
TEST(LogEntryJson, TimestampIsTheCurrentUtcMillisecond) {
  using namespace std::chrono;
  // The stamp holds whole milliseconds, so both bounds are rounded down too. Otherwise a start at
  // 12.3456 s would count as later than a stamp of 12.345 s taken in the same millisecond.
  const auto before = floor<milliseconds>(system_clock::now());
  const std::string stamp = utc_timestamp_now();
  const auto after = floor<milliseconds>(system_clock::now());
  std::tm fields{};
  int millis = -1;
  ASSERT_EQ(
      std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &fields.tm_year, &fields.tm_mon,
                  &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &millis),
      7)
      << stamp;
  // A tm counts years from 1900 and months from 0, so March 2024 is held as 124 and 2.
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  // timegm takes the fields as UTC. With mktime the result would shift by the machine's time zone.
  const auto stamped = system_clock::from_time_t(timegm(&fields)) + milliseconds(millis);
  EXPECT_LE(before, stamped) << stamp;
  EXPECT_LE(stamped, after) << stamp;
}

}  // namespace
}  // namespace quorvelin::mock
