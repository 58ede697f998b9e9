#pragma once
// Listing a CRUD collection: field filters and free-text search ("q"), sorting ("_sort",
// "_order") and paging ("_limit", "_page"), with the total before paging.

#include <cstddef>
#include <string_view>
#include <vector>

#include "mock/context.h"
#include "mock/crud/result.h"

namespace quorvelin::mock {

class CrudCollection;
class ItemText;

// One item's sort key. Empty texts (a missing member, null, "") come first, then numbers in
// numeric order, then every other value by the bytes of its text form. Numbers against numbers
// and texts against texts compare as they would alone; mixing them still gives one order.
// The texts are views into the items (which stay put while the store is locked) or into texts
// kept beside the keys.
struct SortKey {
  enum Rank { Empty, Number, Text } rank = Empty;
  double number = 0;
  std::string_view text;
  std::size_t position = 0;  // in the filtered list
};

// What a list works in, kept by its collection from one list to the next (they run one at a
// time, under the store's lock): taken and freed by each list, its megabytes would go back to
// the allocator and have to come into memory again for the next one.
struct ListScratch {
  std::vector<const ItemText*> kept;
  std::vector<SortKey> keys;
  std::vector<SortKey> merged;  // the keys' runs as they are merged
  std::vector<const ItemText*> sorted;
};

CrudResult list_items(CrudCollection& collection, const TextMap& query);

}  // namespace quorvelin::mock
