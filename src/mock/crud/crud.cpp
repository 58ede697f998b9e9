#include "mock/crud/crud.h"

#include <fmt/format.h>

#include "json/writer.h"
#include "mock/crud/list.h"
#include "mock/crud/writes.h"
#include "mock/server_state.h"
#include "mock/template/unicode.h"
#include "platform/memory.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

// Items seeded from this much text take tens of megabytes, kept by the allocator once freed.
constexpr std::size_t kLargeSeedText = 1 << 20;

bool large(const CrudCollection& collection) {
  return collection.seedText.size() >= kLargeSeedText;
}

void seed(CrudCollection& collection, const std::string& seed_text) {
  const bool replaces_large = large(collection);
  collection.seedText = seed_text;
  collection.items.clear();
  auto parsed = json::parse(seed_text);
  if (parsed && parsed->is_array()) collection.items = std::move(parsed->get_ref<Json::array_t&>());
  collection.ids = CrudIdIndex{};
  if (replaces_large) platform::release_free_memory();
}

CrudResult method_not_allowed(const std::string& method) {
  return crud_error(405, fmt::format("Method {} not allowed on this resource", method));
}

// A write parses its body: one that parsing could not hold within bounds is refused unread.
bool too_large_to_parse(const MockRequestContext& context) {
  return context.rawBody().size() > kMaxJsonBodyBytes;
}

}  // namespace

CrudResult crud_body_too_large() {
  return crud_error(413, fmt::format("Body is larger than the {} MiB a CRUD write takes",
                                     kMaxJsonBodyBytes >> 20));
}

CrudCollection::~CrudCollection() {
  if (!large(*this)) return;
  items = {};
  ids = CrudIdIndex{};
  seedText.clear();
  seedText.shrink_to_fit();
  platform::release_free_memory();
}

CrudCollection& collection_for(std::unordered_map<std::string, CrudCollection>& collections,
                               const MockRoute& route) {
  auto [entry, inserted] = collections.try_emplace(route.id);
  CrudCollection& collection = entry->second;
  if (inserted || collection.seedText != route.crudData) seed(collection, route.crudData);
  return collection;
}

CrudResult run_crud_operation(CrudCollection& collection, const std::string& configured_id_field,
                              const std::optional<std::string>& item_id,
                              const MockRequestContext& context) {
  const std::string field = crud_id_field(configured_id_field);
  if (!collection.ids.built_for(field)) collection.ids.rebuild(field, collection.items);
  const std::string method = templates::to_upper(context.method);
  const bool read = method == "GET" || method == "HEAD";
  if (!item_id) {
    if (read) return list_items(collection.items, context.query);
    if (method == "POST")
      return too_large_to_parse(context) ? crud_body_too_large()
                                         : create_item(collection, context.bodyJson());
    return method_not_allowed(method);
  }
  if (read) return read_item(collection, *item_id);
  if ((method == "PUT" || method == "PATCH") && too_large_to_parse(context))
    return crud_body_too_large();
  if (method == "PUT")
    return update_item(collection, *item_id, context.bodyJson(), UpdateKind::Replace);
  if (method == "PATCH")
    return update_item(collection, *item_id, context.bodyJson(), UpdateKind::Merge);
  if (method == "DELETE") return delete_item(collection, *item_id);
  return method_not_allowed(method);
}

MockReply handle_crud_request(MockServerState& state, const ServerSnapshot& snapshot,
                              const MockRoute& route, const std::optional<std::string>& item_id,
                              const MockRequestContext& context) {
  CrudResult result;
  {
    auto collections = state.crudCollections.lock();
    if (!collections) return json_reply(500, Json{{"error", "CRUD store unavailable"}}, "error");
    CrudCollection& collection = collection_for(**collections, route);
    result = run_crud_operation(collection, route.crudIdField, item_id, context);
  }

  MockReply reply;
  for (const MockKeyValue& header : snapshot.config.headers) {
    std::string_view name = text::trim_white_space(header.key);
    if (header.enabled && !name.empty()) set_header(reply.headers, name, header.value);
  }
  for (auto& [name, value] : result.headers) set_header(reply.headers, name, std::move(value));
  if (!result.body.is_null()) {
    set_header(reply.headers, "Content-Type", "application/json");
    reply.body = json::to_text(result.body, json::Style::Pretty);
  }
  reply.status = result.status;
  reply.outcome = "crud";
  reply.routeId = route.id;
  return reply;
}

}  // namespace quorvelin::mock
