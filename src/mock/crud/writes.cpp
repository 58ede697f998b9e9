#include "mock/crud/writes.h"

#include <fmt/format.h>

#include "mock/crud/crud.h"
#include "mock/template/template.h"

namespace quorvelin::mock {

namespace {

constexpr const char* kBodyMustBeObject = "Body must be a JSON object";

bool is_object(const std::optional<Json>& body) {
  return body && body->is_object();
}

// The position of the item with `id`; the index answers "absent" without a scan.
std::optional<std::size_t> locate(const CrudCollection& collection, const std::string& id) {
  if (!collection.ids.exists(id)) return std::nullopt;
  return find_item(collection.items, collection.ids.field(), id);
}

}  // namespace

CrudResult item_not_found(const std::string& id) {
  return crud_error(404, fmt::format("Item '{}' not found", id));
}

CrudResult create_item(CrudCollection& collection, const std::optional<Json>& body) {
  if (!is_object(body)) return crud_error(400, kBodyMustBeObject);
  const std::string& field = collection.ids.field();
  Json item = *body;
  if (!item.contains(field)) item[field] = collection.ids.next_id();
  const std::string id = templates::value_to_string(item[field]);
  if (collection.ids.exists(id))
    return crud_error(409, fmt::format("Item '{}' already exists", id));
  collection.items.push_back(item);
  collection.ids.add(collection.items.back());
  return CrudResult{201, {}, std::move(item)};
}

CrudResult read_item(const CrudCollection& collection, const std::string& id) {
  auto position = locate(collection, id);
  if (!position) return item_not_found(id);
  return CrudResult{200, {}, collection.items[*position]};
}

CrudResult update_item(CrudCollection& collection, const std::string& id,
                       const std::optional<Json>& body, UpdateKind kind) {
  if (!is_object(body)) return crud_error(400, kBodyMustBeObject);
  auto position = locate(collection, id);
  if (!position) return item_not_found(id);
  Json& found = collection.items[*position];
  Json updated = kind == UpdateKind::Merge && found.is_object() ? found : Json::object();
  for (const auto& [name, value] : body->items()) updated[name] = value;
  const std::string& field = collection.ids.field();
  updated[field] = found[field];  // the id keeps its value and type
  collection.ids.remove(found);
  found = updated;
  collection.ids.add(found);
  return CrudResult{200, {}, std::move(updated)};
}

CrudResult delete_item(CrudCollection& collection, const std::string& id) {
  auto position = locate(collection, id);
  if (!position) return item_not_found(id);
  collection.ids.remove(collection.items[*position]);
  collection.items.erase(collection.items.begin() + static_cast<std::ptrdiff_t>(*position));
  return CrudResult{204, {}, nullptr};
}

}  // namespace quorvelin::mock
