#pragma once
// Building user requests and sending them through the whole back end, shared by the client's
// tests.

#include <string>

#include "support/headless_backend.h"
#include "test_server.h"

namespace quorvelin::testing {

// An HttpRequest record with nothing set but its URL and method.
Json request_json(const std::string& url, const std::string& method = "GET",
                  const std::string& id = "r1");

// A header, parameter or body row.
Json row(const std::string& key, const std::string& value, bool enabled = true);

// execute_http_request; the call itself must succeed (the record may still be the error form).
Json execute(HeadlessBackend& backend, const Json& request);

// A handler that answers every request 200 with `body` as text/plain.
Handler answer_with(std::string body);

}  // namespace quorvelin::testing
