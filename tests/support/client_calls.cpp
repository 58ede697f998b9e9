/*
 * Builds JSON request records and their rows, runs them through a HeadlessBackend and supplies a
 * canned server reply; a test adjusts the record from request_json() before handing it to
 * execute().
 */
#include "client_calls.h"

#include <gtest/gtest.h>

namespace quorvelin::testing {

Json request_json(const std::string& url, const std::string& method, const std::string& id) {
  return {{"id", id},
          {"url", url},
          {"method", method},
          {"headers", Json::array()},
          {"params", Json::array()},
          {"bodyType", "raw"},
          {"bodyContent", nullptr},
          {"bodyParams", Json::array()},
          {"auth", {{"type", "none"}}},
          {"followRedirects", true},
          {"certificate", nullptr}};
}

Json row(const std::string& key, const std::string& value, bool enabled) {
  return {{"key", key}, {"value", value}, {"enabled", enabled}};
}

Json execute(HeadlessBackend& backend, const Json& request) {
  auto answer = backend.invoke("execute_http_request", Json{{"request", request}});
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a failed
  // call is recorded and yields null.
  EXPECT_TRUE(answer.ok) << answer.json;
  return answer.ok ? answer.value() : Json();
}

Handler answer_with(std::string body) {
  // The handler outlives this call, so it owns the body.
  return [body = std::move(body)](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {{"Content-Type", "text/plain"}}, body));
  };
}

}  // namespace quorvelin::testing
