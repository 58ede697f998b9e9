#pragma once
// Item ids of a CRUD collection. An item's id is the text form of one top-level member; the
// index keeps where the first item with each id is and what "which id comes next" needs, so that
// no request has to walk the whole collection.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.h"
#include "mock/crud/item_text.h"

namespace quorvelin::mock {

// The configured id field trimmed of white space; "id" when that leaves nothing.
std::string crud_id_field(std::string_view configured);

// The text form of the item's member written `quoted`; nothing when the item is no object or
// lacks it.
std::optional<std::string> item_field_text(std::string_view item, std::string_view quoted);

// Over the places of a collection's items (see collection.h): an empty text is a freed place.
class CrudIdIndex {
 public:
  // Whether the index describes items under `field` (it is rebuilt when the field changes).
  bool built_for(const std::string& field) const { return built_ && field == field_; }
  // The field's name as written in the items' texts.
  const std::string& quoted_field() const { return quoted_field_; }
  void rebuild(const std::string& field, const std::vector<ItemText>& places);

  void add(std::string_view item, std::size_t place);
  void remove(std::string_view item, std::size_t place, const std::vector<ItemText>& places);
  // After the places were compacted: `moved_to[old place]` is the new one.
  void renumber(const std::vector<std::size_t>& moved_to);

  bool exists(const std::string& id) const { return entries_.contains(id); }
  // The place of the first item (in collection order) whose id is `id`.
  std::optional<std::size_t> first_place(const std::string& id) const;

  // The id of a new item: the largest integer id + 1, 1 when there is none, or a random UUID
  // text as soon as some id is not an integer (or the next integer would not fit).
  Json next_id() const;

 private:
  struct Entry {
    std::uint32_t first;  // place of the first item with the id
    std::uint32_t count;  // items carrying it
  };
  bool built_ = false;
  std::string field_;
  std::string quoted_field_;
  std::unordered_map<std::string, Entry> entries_;
  std::map<long long, std::size_t> integers_;  // integer ids that fit in 64 bits, and their counts
  std::size_t non_integers_ = 0;
};

}  // namespace quorvelin::mock
