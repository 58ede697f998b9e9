/*
 * Turns each single-item operation into a status and a body, working on the collection through its
 * id index. The collection's index must already be built for the configured field, because its
 * quoted name is read from there. Stored texts are not edited: an update builds a new text and
 * swaps it in, and the answer shares that text with the collection.
 */
#include "mock/crud/writes.h"

#include <fmt/format.h>

#include "json/writer.h"
#include "mock/crud/canonical_reader.h"
#include "mock/crud/collection.h"

namespace quorvelin::mock {

namespace {

constexpr const char* kBodyMustBeObject = "Body must be a JSON object";

// Looking at the first character is enough only because the body is canonical text, with no white
// space in front.
bool is_object(const std::optional<std::string>& body) {
  return body && body->starts_with('{');
}

}  // namespace

CrudResult item_not_found(const std::string& id) {
  return crud_error(404, fmt::format("Item '{}' not found", id));
}

CrudResult create_item(CrudCollection& collection, const std::optional<std::string>& body) {
  if (!is_object(body)) return crud_error(400, kBodyMustBeObject);
  const std::string& field = collection.ids().quoted_field();
  std::string id;
  ItemText item;
  if (auto given = member_value(*body, field)) {
    id = value_text(*given);
    item = ItemText(*body);
  } else {
    const std::string next = json::to_text(collection.ids().next_id());
    id = value_text(next);
    item = ItemText(with_members(object_members(*body), {{field, next}}));
  }
  // Checks a generated id as well as a given one, before anything is stored.
  if (collection.ids().exists(id))
    return crud_error(409, fmt::format("Item '{}' already exists", id));
  // Append first: the move below empties `item`.
  collection.append(item);
  return CrudResult{201, {}, std::move(item)};
}

CrudResult read_item(const CrudCollection& collection, const std::string& id) {
  auto place = collection.locate(id);
  if (!place) return item_not_found(id);
  return CrudResult{200, {}, collection.at(*place)};
}

CrudResult update_item(CrudCollection& collection, const std::string& id,
                       const std::optional<std::string>& body, UpdateKind kind) {
  // The body is checked before the id, so a bad body for an unknown item gives 400, not 404.
  if (!is_object(body)) return crud_error(400, kBodyMustBeObject);
  auto place = collection.locate(id);
  if (!place) return item_not_found(id);
  // A view into the stored text, so everything built from it must be finished before replace().
  const std::string_view found = collection.at(*place).view();
  const std::string& field = collection.ids().quoted_field();
  // The id keeps its value and type: the body cannot change it.
  const MemberText found_id{field, *member_value(found, field)};
  // For a stored id 7, a 1, b 2 and a body with id 9, b 3, merging gives id 7, a 1, b 3, and
  // replacing gives id 7, b 3.
  const std::string started = kind == UpdateKind::Merge
                                  ? with_members(object_members(found), object_members(*body))
                                  : *body;
  ItemText updated(with_members(object_members(started), {found_id}));
  collection.replace(*place, updated);
  return CrudResult{200, {}, std::move(updated)};
}

CrudResult delete_item(CrudCollection& collection, const std::string& id) {
  auto place = collection.locate(id);
  if (!place) return item_not_found(id);
  collection.erase(*place);
  return CrudResult{204, {}, {}};
}

}  // namespace quorvelin::mock
