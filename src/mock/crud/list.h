#pragma once
// Listing a CRUD collection: field filters and free-text search ("q"), sorting ("_sort",
// "_order") and paging ("_limit", "_page"), with the total before paging.

#include "mock/context.h"
#include "mock/crud/result.h"

namespace quorvelin::mock {

class CrudCollection;

CrudResult list_items(const CrudCollection& collection, const TextMap& query);

}  // namespace quorvelin::mock
