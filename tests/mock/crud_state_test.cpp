// CRUD collections over a server's life: re-seeding, reset, a poisoned store and parallel writes.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "crud_test_support.h"
#include "mock/registry.h"

namespace quorvelin::testing {
namespace {

constexpr const char* kSeed = R"([{"id":1,"n":"one"},{"id":2,"n":"two"}])";

Json config_with(Json routes, Json extra = Json::object()) {
  extra["id"] = CrudServer::kId;
  extra["port"] = 0;
  extra["routes"] = std::move(routes);
  return extra;
}

void update(HeadlessBackend& backend, Json routes, Json extra = Json::object()) {
  auto answer = backend.invoke("update_mock_server",
                               Json{{"config", config_with(std::move(routes), std::move(extra))}});
  ASSERT_TRUE(answer.ok) << answer.error();
}

std::size_t count(const CrudServer& server, const std::string& path) {
  return server.json("GET", path).size();
}

TEST(CrudState, ChangesSurviveUpdatesUntilTheSeedChanges) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", kSeed)}));
  ASSERT_EQ(server.send("POST", "/r", R"({"n":"three"})").status, 201);
  ASSERT_EQ(count(server, "/r"), 3u);

  // Anything but the seed text changes: the items stay.
  update(backend, Json::array({crud_route("r", "/r", kSeed)}), Json{{"name", "renamed"}});
  EXPECT_EQ(count(server, "/r"), 3u);

  // The seed text changes (one space is enough): the next request seeds again.
  update(backend, Json::array({crud_route("r", "/r", std::string(kSeed) + " ")}));
  EXPECT_EQ(count(server, "/r"), 2u);
  EXPECT_EQ(server.send("GET", "/r/3").status, 404);

  // A new id field over the same items: ids are read anew.
  update(backend, Json::array({crud_route("r", "/r", std::string(kSeed) + " ", "n")}));
  EXPECT_EQ(server.json("GET", "/r/two")["id"], 2);
  EXPECT_EQ(server.send("POST", "/r", R"({"n":"one"})").status, 409);
}

TEST(CrudState, ResetSeedsAgainAndRoutesWithOneIdShareOneCollection) {
  HeadlessBackend backend;
  CrudServer server(backend,
                    Json::array({crud_route("r", "/a", kSeed), crud_route("r", "/b", kSeed),
                                 crud_route("other", "/c", kSeed)}));
  ASSERT_EQ(server.send("DELETE", "/a/1").status, 204);
  ASSERT_EQ(server.send("DELETE", "/c/2").status, 204);
  EXPECT_EQ(count(server, "/b"), 1u);  // same route id, same items
  EXPECT_EQ(count(server, "/c"), 1u);

  auto reset = backend.invoke("reset_mock_server_state", Json{{"id", CrudServer::kId}});
  ASSERT_TRUE(reset.ok) << reset.error();
  EXPECT_EQ(count(server, "/a"), 2u);
  EXPECT_EQ(count(server, "/c"), 2u);
}

TEST(CrudState, PoisonedStoreAnswers500) {
  HeadlessBackend backend;
  CrudServer server(
      backend, Json::array({crud_route("r", "/r", kSeed)}),
      Json{{"headers",
            Json::array({Json{{"key", "X-Server"}, {"value", "1"}, {"enabled", true}}})}});
  {
    auto servers = backend.app().state<MockRegistry>().servers.lock();
    ASSERT_TRUE(servers);
    (*servers)->at(CrudServer::kId)->state->crudCollections.poison();
  }
  for (const char* method : {"GET", "POST"}) {
    HttpResult result = server.send(method, "/r", std::string("{}"));
    EXPECT_EQ(result.status, 500);
    EXPECT_EQ(result.body, R"({"error":"CRUD store unavailable"})");
    EXPECT_EQ(result.header("content-type"), "application/json");
    EXPECT_EQ(result.headers.count("x-server"), 0u);
  }
  auto log = backend.wait_event("mock://log", std::chrono::seconds(5));
  ASSERT_TRUE(log);
  EXPECT_EQ(log->value()["outcome"], "error");
  EXPECT_TRUE(log->value()["routeId"].is_null());
  // Reset leaves a poisoned store alone and still answers.
  EXPECT_TRUE(backend.invoke("reset_mock_server_state", Json{{"id", CrudServer::kId}}).ok);
  EXPECT_EQ(server.send("GET", "/r").status, 500);
}

TEST(CrudState, ParallelCreatesGetDistinctIds) {
  HeadlessBackend backend;
  CrudServer server(backend, Json::array({crud_route("r", "/r", kSeed)}));
  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  std::vector<std::vector<Json>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        HttpResult created = server.send("POST", "/r", R"({"n":"parallel"})");
        if (created.status == 201) ids[t].push_back(Json::parse(created.body)["id"]);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::int64_t> distinct;
  for (const auto& list : ids)
    for (const Json& id : list) distinct.insert(id.get<std::int64_t>());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(*distinct.begin(), 3);
  EXPECT_EQ(*distinct.rbegin(), 2 + kThreads * kPerThread);
  EXPECT_EQ(count(server, "/r"), static_cast<std::size_t>(2 + kThreads * kPerThread));
}

}  // namespace
}  // namespace quorvelin::testing
