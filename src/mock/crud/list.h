#pragma once
// Listing a CRUD collection: field filters and free-text search ("q"), sorting ("_sort",
// "_order") and paging ("_limit", "_page"), with the total before paging.

#include <vector>

#include "json/json.h"
#include "mock/context.h"
#include "mock/crud/result.h"

namespace quorvelin::mock {

CrudResult list_items(const std::vector<Json>& items, const TextMap& query);

}  // namespace quorvelin::mock
