#pragma once
// Reading and changing single items of a CRUD collection: create, read, replace, merge, delete.

#include <optional>
#include <string>

#include "json/json.h"
#include "mock/crud/result.h"

namespace quorvelin::mock {

struct CrudCollection;

// `body` is the request body as JSON, if it was any.
CrudResult create_item(CrudCollection& collection, const std::optional<Json>& body);
CrudResult read_item(const CrudCollection& collection, const std::string& id);

enum class UpdateKind { Replace, Merge };
CrudResult update_item(CrudCollection& collection, const std::string& id,
                       const std::optional<Json>& body, UpdateKind kind);

CrudResult delete_item(CrudCollection& collection, const std::string& id);

CrudResult item_not_found(const std::string& id);

}  // namespace quorvelin::mock
