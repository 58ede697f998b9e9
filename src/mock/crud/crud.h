#pragma once
// CRUD resources: in-memory collections served under a route's path. The pipeline hands every
// request that matched a CRUD route to `handle_crud_request`.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/poisonable_mutex.h"
#include "json/json.h"
#include "mock/context.h"
#include "mock/crud/ids.h"
#include "mock/crud/result.h"
#include "mock/reply.h"
#include "records/mock_records.h"

namespace quorvelin::mock {

struct MockServerState;
struct ServerSnapshot;

// The items of one CRUD route, as changed by requests since they were seeded.
struct CrudCollection {
  CrudCollection() = default;
  CrudCollection(const CrudCollection&) = delete;
  CrudCollection& operator=(const CrudCollection&) = delete;
  // A large collection hands its memory back to the system when it goes (reset, server stop).
  ~CrudCollection();

  std::string seedText;  // the route's crudData the items were seeded from
  std::vector<Json> items;
  CrudIdIndex ids;
};
// Keyed by route id; one lock for all routes of a server.
using CrudCollections = PoisonableMutex<std::unordered_map<std::string, CrudCollection>>;

// The collection for `route`, seeded (again) when it is new or its seed text changed.
CrudCollection& collection_for(std::unordered_map<std::string, CrudCollection>& collections,
                               const MockRoute& route);

CrudResult run_crud_operation(CrudCollection& collection, const std::string& configured_id_field,
                              const std::optional<std::string>& item_id,
                              const MockRequestContext& context);

// The answer to a write whose body is larger than a parse may hold (kMaxJsonBodyBytes).
CrudResult crud_body_too_large();

MockReply handle_crud_request(MockServerState& state, const ServerSnapshot& snapshot,
                              const MockRoute& route, const std::optional<std::string>& item_id,
                              const MockRequestContext& context);

}  // namespace quorvelin::mock
