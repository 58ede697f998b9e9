#pragma once
// CRUD resources: in-memory collections served under a route's path. The pipeline hands every
// request that matched a CRUD route to `handle_crud_request`.

#include <optional>
#include <string>
#include <unordered_map>

#include "core/poisonable_mutex.h"
#include "main/records/mock_records.h"
#include "mock/context.h"
#include "mock/reply.h"

namespace quorvelin::mock {

struct MockServerState;
struct ServerSnapshot;

// The items of one CRUD route.
struct CrudCollection {};
using CrudCollections = PoisonableMutex<std::unordered_map<std::string, CrudCollection>>;

MockReply handle_crud_request(MockServerState& state, const ServerSnapshot& snapshot,
                              const MockRoute& route, const std::optional<std::string>& item_id,
                              const MockRequestContext& context);

}  // namespace quorvelin::mock
