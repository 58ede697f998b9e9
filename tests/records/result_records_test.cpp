/*
 * Writes result records as JSON text and compares it literally, so key order, spacing, escapes and
 * the use of null are all held fixed. Records are filled in by hand, passed to their writer
 * function and matched against the full string. One test looks at memory instead, checking that a
 * large record fits the room reserved for it at the start.
 */
#include "records/result_records.h"

#include <gtest/gtest.h>

#include "json/json.h"
#include "json/writer.h"

namespace quorvelin {
namespace {

TEST(ResultRecords, HttpResponseSuccessAndErrorForms) {
  HttpResponse ok;
  ok.status = 200;
  ok.statusText = "OK";
  ok.time = 12;
  ok.size = 5;
  ok.headers = {{"content-type", "text/plain"}};
  ok.body = "line\n\t\"ção\"\x1f";
  ok.setCookies = {{"http://h/", "a=1"}};
  EXPECT_EQ(http_response_to_json(ok),
            R"({"status":200,"statusText":"OK","time":12,"size":5,)"
            R"("headers":{"content-type":"text/plain"},"body":"line\n\t\"ção\"\u001f",)"
            R"("isJson":false,"error":null,"setCookies":[{"url":"http://h/","value":"a=1"}]})");

  // Fields left unset are still written, with their defaults, so the reader finds the same keys on
  // failure as on success; `error` changes from null to a text.
  HttpResponse failed;
  failed.statusText = "Error";
  failed.error = "Invalid URL";
  EXPECT_EQ(http_response_to_json(failed),
            R"({"status":0,"statusText":"Error","time":0,"size":0,"headers":{},"body":"",)"
            R"("isJson":false,"error":"Invalid URL","setCookies":[]})");
}

// A large body is written once into room made for the whole record: what follows it never
// moves it.
TEST(ResultRecords, ALargeBodyIsWrittenIntoRoomForTheWholeRecord) {
  // Each repeated piece is 16 bytes, so the loop stops at exactly 2,000,000 after 125,000 rounds.
  // Four quotes and a newline add five escape bytes per piece, which makes 2,625,000 in the
  // output. Room reckoned from the raw body size would therefore be too small.
  HttpResponse response;
  response.status = 200;
  response.headers = {{"x-quoted", "\"a\""}};
  while (response.body.size() < 2000000) response.body += "{\"key\":\"value\",\n";
  // The error and cookies are written after the body and need escapes too, so the reserved room
  // has to cover them as well.
  response.error = "no\tline";
  response.setCookies = {{"http://h/", "a=\"1\""}, {"http://h/b", "b=2"}};
  const std::string record = http_response_to_json(response);
  EXPECT_EQ(Json::parse(record)["body"], response.body);
  // The yardstick is a string grown by the same helper to the final size plus 512 bytes of slack.
  // A record that had to grow again while being written would usually end with a larger capacity
  // than this.
  std::string room;
  json::reserve_text(room, record.size() + 512);
  EXPECT_LE(record.capacity(), room.capacity()) << "the record grew past its room";
}

TEST(ResultRecords, EventPayloads) {
  EXPECT_EQ(stream_chunk_to_json({"r1", "data: x\n"}), R"({"requestId":"r1","chunk":"data: x\n"})");
  EXPECT_EQ(ws_event_to_json({"c", "open", "101 Switching Protocols"}),
            R"({"connectionId":"c","kind":"open","data":"101 Switching Protocols"})");
}

TEST(ResultRecords, ProxyRecordsWriteAbsentValuesAsNull) {
  EXPECT_EQ(proxy_state_to_json({true, 8888, 3, false}),
            R"({"isRunning":true,"port":8888,"sessionCount":3,"caInstalled":false})");
  ProxySession s;
  s.id = "s1";
  s.sequence = 1;
  s.method = "CONNECT";
  s.url = "h:443";
  s.host = "h";
  s.path = "";
  s.protocol = "HTTPS";
  s.timestamp = "2026-12-16T08:00:00Z";
  // The closing brace is left off on purpose: the detail record begins with the same text as the
  // summary and goes on with more keys, so one prefix serves both expectations.
  const std::string summary =
      R"({"id":"s1","sequence":1,"method":"CONNECT","url":"h:443","host":"h","path":"",)"
      R"("protocol":"HTTPS","status":null,"statusText":null,"contentType":null,)"
      R"("requestSize":0,"responseSize":0,"time":0,"timestamp":"2026-12-16T08:00:00Z")";
  EXPECT_EQ(session_summary_to_json(s), summary + "}");
  EXPECT_EQ(session_detail_to_json(s),
            summary + R"(,"requestHeaders":{},"requestBody":null,"responseHeaders":{},)"
                      R"("responseBody":null,"isResponseJson":false,"tlsVersion":null})");
  EXPECT_EQ(system_proxy_state_to_json({false, std::nullopt}),
            R"({"enabled":false,"localPort":null})");
  EXPECT_EQ(system_proxy_state_to_json({true, 8888}), R"({"enabled":true,"localPort":8888})");
}

TEST(ResultRecords, MockRecords) {
  MockServerStatus status{"m", true, 3001, "http://localhost:3001", std::nullopt};
  const char* one =
      R"({"id":"m","running":true,"port":3001,"url":"http://localhost:3001","lanUrl":null})";
  EXPECT_EQ(mock_server_status_to_json(status), one);
  EXPECT_EQ(mock_server_status_list_to_json({}), "[]");
  // Entries are joined by a bare comma, and the same status twice gives two entries, as the list
  // is not reduced to distinct ids.
  EXPECT_EQ(mock_server_status_list_to_json({status, status}),
            std::string("[") + one + "," + one + "]");
}

}  // namespace
}  // namespace quorvelin
