// CRUD collections over a server's life: re-seeding, reset, a poisoned store, parallel writes and
// the memory of a large collection once it goes.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "crud_test_support.h"
#include "mock/registry.h"
#include "platform/memory.h"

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
    auto servers = backend.app().state<mock::MockRegistry>().servers.lock();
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

// About 16 MB of seed text; the collection seeded from it takes some 45 MB.
std::string large_seed() {
  const std::string note(100, 'n');
  std::string text = "[";
  for (int i = 1; i <= 100000; ++i) {
    if (i > 1) text += ',';
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"user )" + std::to_string(i) +
            R"(","city":"Porto","active":true,"note":")" + note + "\"}";
  }
  return text + "]";
}

double resident_mb() {
  return static_cast<double>(platform::resident_memory_bytes()) / (1024.0 * 1024.0);
}

// The allocator would keep the pages of the freed items in the arena of the worker that seeded
// them; a reseed on another worker then holds them twice.
TEST(CrudState, ALargeCollectionGivesItsMemoryBackWhenItGoes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  const std::string seed = large_seed();
  const auto invoke = [](HeadlessBackend& backend, const char* command) {
    auto answer = backend.invoke(command, Json{{"id", CrudServer::kId}});
    ASSERT_TRUE(answer.ok) << answer.error();
  };
  struct Case {
    const char* how;
    std::function<void(HeadlessBackend&, const CrudServer&)> let_go;
  };
  const Case cases[] = {
      {"reset", [&](HeadlessBackend& backend,
                    const CrudServer&) { invoke(backend, "reset_mock_server_state"); }},
      {"seeded again from small data",
       [](HeadlessBackend& backend, const CrudServer& server) {
         update(backend, Json::array({crud_route("r", "/r", kSeed)}));
         EXPECT_EQ(count(server, "/r"), 2u);
       }},
      {"server stopped",
       [&](HeadlessBackend& backend, const CrudServer&) { invoke(backend, "stop_mock_server"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.how);
    HeadlessBackend backend;
    CrudServer server(backend, Json::array({crud_route("r", "/r", seed)}));
    // Memory earlier tests freed would otherwise be reused by the items and hide their size.
    platform::release_free_memory();
    const double before = resident_mb();
    ASSERT_EQ(count(server, "/r?_limit=1"), 1u);
    const double grown = resident_mb() - before;
    ASSERT_GT(grown, 30) << "the fixture should take tens of megabytes";

    test.let_go(backend, server);
    // A stopped server's state goes with its last task, a moment after the answer.
    double held = resident_mb() - before;
    for (int i = 0; i < 100 && held > grown / 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      held = resident_mb() - before;
    }
    EXPECT_LE(held, grown / 4) << "MB held of the " << grown << " MB the items took";
  }
}

}  // namespace
}  // namespace quorvelin::testing
