#pragma once
// CRUD resources: in-memory collections served under a route's path. The pipeline hands every
// request that matched a CRUD route to `handle_crud_request`.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/poisonable_mutex.h"
#include "mock/context.h"
#include "mock/crud/collection.h"
#include "mock/crud/result.h"
#include "mock/reply.h"
#include "records/mock_records.h"

namespace quorvelin::mock {

struct MockServerState;
struct ServerSnapshot;

// Keyed by route id; one lock for all routes of a server.
using CrudCollections = PoisonableMutex<std::unordered_map<std::string, CrudCollection>>;

// The collection for `route` (of `snapshot`), seeded (again) when it is new or its seed text
// changed.
CrudCollection& collection_for(std::unordered_map<std::string, CrudCollection>& collections,
                               const std::shared_ptr<const ServerSnapshot>& snapshot,
                               const MockRoute& route);

// What an operation takes of a request, all read before the store is locked, so that no other
// request waits while a body is parsed.
struct CrudRequest {
  std::string method;  // upper-cased
  std::optional<std::string> itemId;
  bool bodyTooLarge = false;
  std::optional<std::string> body;  // a write's body as canonical JSON text, if it was any
  const TextMap* query = nullptr;
};

CrudRequest read_crud_request(const MockRequestContext& context,
                              const std::optional<std::string>& item_id);

CrudResult run_crud_operation(CrudCollection& collection, const std::string& configured_id_field,
                              const CrudRequest& request);

// The answer to a write whose body is larger than a parse may hold (kMaxJsonBodyBytes).
CrudResult crud_body_too_large();

// The answer body of a result as the pretty JSON text; empty for none.
std::string crud_body_text(const CrudResult& result);

MockReply handle_crud_request(MockServerState& state,
                              const std::shared_ptr<const ServerSnapshot>& snapshot,
                              const MockRoute& route, const std::optional<std::string>& item_id,
                              const MockRequestContext& context);

}  // namespace quorvelin::mock
