#pragma once
// CRUD tests: a server with CRUD routes started through the commands, and requests to it.

#include <gtest/gtest.h>

#include <string>

#include "mock_test_support.h"

namespace quorvelin::testing {

// A CRUD route JSON.
inline Json crud_route(const std::string& id, const std::string& path, const std::string& data,
                       const std::string& id_field = "") {
  return Json{{"id", id},       {"enabled", true},  {"path", path},
              {"kind", "crud"}, {"crudData", data}, {"crudIdField", id_field}};
}

// A mock server with the given routes (and extra configuration members), started at once.
class CrudServer {
 public:
  static constexpr const char* kId = "crud-server";

  CrudServer(HeadlessBackend& backend, Json routes, Json extra = Json::object()) {
    extra["id"] = kId;
    extra["routes"] = std::move(routes);
    port_ = start_server(backend, extra);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  HttpResult send(const std::string& method, const std::string& path,
                  std::optional<std::string> body = std::nullopt,
                  std::vector<std::string> headers = {"Content-Type: application/json"}) const {
    HttpCall call;
    call.method = method;
    call.url = url(path);
    call.body = std::move(body);
    call.headers = std::move(headers);
    return http_call(call);
  }

  // The body of a 2xx JSON answer; fails the test otherwise.
  Json json(const std::string& method, const std::string& path,
            std::optional<std::string> body = std::nullopt) const {
    HttpResult result = send(method, path, std::move(body));
    EXPECT_GE(result.status, 200) << method << " " << path << ": " << result.error;
    EXPECT_LT(result.status, 300) << method << " " << path << ": " << result.body;
    return Json::parse(result.body, nullptr, false);
  }

 private:
  std::uint16_t port_ = 0;
};

}  // namespace quorvelin::testing
