/*
 * Serves a CRUD request in three stages: read_crud_request turns the context into a method, an
 * item id and a canonical body, run_crud_operation applies that to the route's collection, and
 * handle_crud_request writes the result as a reply. collection_for has to run before the
 * operation, since it seeds the items on a route's first use and again when the seed text changed.
 * The collections are shared between requests, so these two steps run under the store's lock,
 * while reading the body and formatting the answer stay outside it.
 */
#include "mock/crud/crud.h"

#include <fmt/format.h>

#include "json/writer.h"
#include "mock/crud/canonical.h"
#include "mock/crud/canonical_reader.h"
#include "mock/crud/list.h"
#include "mock/crud/writes.h"
#include "mock/server_state.h"
#include "mock/template/unicode.h"
#include "text/white_space.h"

namespace quorvelin::mock {

CrudResult crud_body_too_large() {
  return crud_error(413, fmt::format("Body is larger than the {} MiB a CRUD write takes",
                                     kMaxJsonBodyBytes >> 20));
}

namespace {

CrudResult method_not_allowed(const std::string& method) {
  return crud_error(405, fmt::format("Method {} not allowed on this resource", method));
}

bool takes_body(const std::string& method, bool on_item) {
  // Compares upper-case names, so the method must have been through to_upper first.
  return on_item ? method == "PUT" || method == "PATCH" : method == "POST";
}

// The body as the request context reads it as JSON (a form as an object of texts), in the
// store's canonical form; read straight from the text, so that a large body never becomes a
// document.
std::optional<std::string> canonical_body(const MockRequestContext& context) {
  auto type = context.headers.find("content-type");
  if (type != context.headers.end() &&
      type->second.find("application/x-www-form-urlencoded") != std::string::npos) {
    const auto& form = context.bodyJson();
    return form ? std::optional<std::string>(json::to_text(*form)) : std::nullopt;
  }
  return canonical_text(context.bodyText);
}

void append_pretty_array(std::string& out, const std::vector<ItemText>& items) {
  if (items.empty()) {
    out += "[]";
    return;
  }
  // Allows 4 bytes per item for the separator and indent, and twice the text for its pretty form.
  // This is an estimate to spare regrowth, and deeply nested items can exceed it.
  std::size_t size = 4;
  for (const ItemText& item : items) size += item.view().size() * 2 + 4;
  out.reserve(size);
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    // Depth 1 because the item sits inside the array: its members are indented by four spaces and
    // its closing brace by two.
    append_pretty(out, items[i].view(), 1);
  }
  out += "\n]";
}

}  // namespace

CrudCollection& collection_for(std::unordered_map<std::string, CrudCollection>& collections,
                               const std::shared_ptr<const ServerSnapshot>& snapshot,
                               const MockRoute& route) {
  auto [entry, inserted] = collections.try_emplace(route.id);
  CrudCollection& collection = entry->second;
  // A weak reference keeps its owner's identity: a later configuration never compares equal.
  const std::weak_ptr<const void>& checked = collection.checkedConfig;
  // Neither owner ordering before the other means both pointers share one owner. This needs no
  // lock on the weak pointer and works even after the old configuration is gone.
  const bool same_config = !checked.owner_before(snapshot) && !snapshot.owner_before(checked);
  // The route's address counts only together with the same configuration, as a later one could
  // reuse that address.
  if (!inserted && same_config && collection.checkedRoute == &route) return collection;
  // With an unchanged seed text the items survive a new configuration, edits by requests included;
  // a changed text discards them. A new collection is seeded regardless, as its empty seed text
  // could equal an empty crudData.
  if (inserted || collection.seed_text() != route.crudData) collection.seed(route.crudData);
  collection.checkedConfig = snapshot;
  collection.checkedRoute = &route;
  return collection;
}

CrudRequest read_crud_request(const MockRequestContext& context,
                              const std::optional<std::string>& item_id) {
  CrudRequest request;
  request.method = templates::to_upper(context.method);
  request.itemId = item_id;
  // Points into the context, which must therefore outlive the request.
  request.query = &context.query;
  if (takes_body(request.method, item_id.has_value())) {
    // A body that parsing could not hold within bounds is refused unread.
    request.bodyTooLarge = context.rawBody().size() > kMaxJsonBodyBytes;
    // Stays empty when the body is not valid JSON, which is left to the write operations to
    // answer.
    if (!request.bodyTooLarge) request.body = canonical_body(context);
  }
  return request;
}

CrudResult run_crud_operation(CrudCollection& collection, const std::string& configured_id_field,
                              const CrudRequest& request) {
  // Must come before any lookup by id: it rebuilds the index if that was built for another field.
  collection.use_id_field(crud_id_field(configured_id_field));
  const std::string& method = request.method;
  const bool read = method == "GET" || method == "HEAD";
  // The flag is set only for methods that take a body here, so it never hides a 405.
  if (request.bodyTooLarge) return crud_body_too_large();
  if (!request.itemId) {
    if (read) return list_items(collection, *request.query);
    if (method == "POST") return create_item(collection, request.body);
    return method_not_allowed(method);
  }
  const std::string& id = *request.itemId;
  if (read) return read_item(collection, id);
  if (method == "PUT") return update_item(collection, id, request.body, UpdateKind::Replace);
  if (method == "PATCH") return update_item(collection, id, request.body, UpdateKind::Merge);
  if (method == "DELETE") return delete_item(collection, id);
  return method_not_allowed(method);
}

std::string crud_body_text(const CrudResult& result) {
  std::string out;
  if (const auto* value = std::get_if<ItemText>(&result.body)) append_pretty(out, value->view());
  if (const auto* values = std::get_if<std::vector<ItemText>>(&result.body))
    append_pretty_array(out, *values);
  return out;
}

MockReply handle_crud_request(MockServerState& state,
                              const std::shared_ptr<const ServerSnapshot>& snapshot,
                              const MockRoute& route, const std::optional<std::string>& item_id,
                              const MockRequestContext& context) {
  CrudRequest request = read_crud_request(context, item_id);
  CrudResult result;
  {
    // The scope ends the lock before the reply is formatted, so a long list does not hold up other
    // requests.
    auto collections = state.crudCollections.lock();
    if (!collections) return json_reply(500, Json{{"error", "CRUD store unavailable"}}, "error");
    CrudCollection& collection = collection_for(**collections, snapshot, route);
    result = run_crud_operation(collection, route.crudIdField, request);
  }
  // A stored item holds its own text: the body goes before the answer takes memory of its own.
  request.body.reset();

  MockReply reply;
  for (const MockKeyValue& header : snapshot->config.headers) {
    std::string_view name = text::trim_white_space(header.key);
    if (header.enabled && !name.empty()) set_header(reply.headers, name, header.value);
  }
  for (auto& [name, value] : result.headers) set_header(reply.headers, name, std::move(value));
  // An empty list still counts as a body and is sent as []; only a result with no body at all goes
  // without a Content-Type from here.
  if (!std::holds_alternative<std::monostate>(result.body)) {
    set_header(reply.headers, "Content-Type", "application/json");
    reply.body = crud_body_text(result);
  }
  reply.status = result.status;
  reply.outcome = "crud";
  reply.routeId = route.id;
  return reply;
}

}  // namespace quorvelin::mock
