#pragma once
// Reading and changing single items of a CRUD collection: create, read, replace, merge, delete.

#include <optional>
#include <string>

#include "mock/crud/result.h"

namespace quorvelin::mock {

class CrudCollection;

// `body` is the request body's canonical text (canonical.h), if it was JSON or a form.
CrudResult create_item(CrudCollection& collection, const std::optional<std::string>& body);
CrudResult read_item(const CrudCollection& collection, const std::string& id);

enum class UpdateKind { Replace, Merge };
CrudResult update_item(CrudCollection& collection, const std::string& id,
                       const std::optional<std::string>& body, UpdateKind kind);

CrudResult delete_item(CrudCollection& collection, const std::string& id);

CrudResult item_not_found(const std::string& id);

}  // namespace quorvelin::mock
