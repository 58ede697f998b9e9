#pragma once
// Item ids of a CRUD collection. An item's id is the text form of one top-level member; the
// index keeps what "does this id exist" and "which id comes next" need, so that neither has to
// walk the whole collection.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.h"

namespace quorvelin::mock {

// The configured id field trimmed of white space; "id" when that leaves nothing.
std::string crud_id_field(std::string_view configured);

// The text form of the item's member `name`; nothing when the item is no object or lacks it.
std::optional<std::string> item_field_text(const Json& item, const std::string& name);

// Position of the first item whose id is `id`.
std::optional<std::size_t> find_item(const std::vector<Json>& items, const std::string& field,
                                     const std::string& id);

class CrudIdIndex {
 public:
  // Whether the index describes items under `field` (it is rebuilt when the field changes).
  bool built_for(const std::string& field) const { return built_ && field == field_; }
  const std::string& field() const { return field_; }
  void rebuild(const std::string& field, const std::vector<Json>& items);

  void add(const Json& item);
  void remove(const Json& item);

  bool exists(const std::string& id) const { return counts_.contains(id); }

  // The id of a new item: the largest integer id + 1, 1 when there is none, or a random UUID
  // text as soon as some id is not an integer (or the next integer would not fit).
  Json next_id() const;

 private:
  bool built_ = false;
  std::string field_;
  std::unordered_map<std::string, std::size_t> counts_;  // id text -> items carrying it
  std::map<std::int64_t, std::size_t> integers_;         // integer ids that fit in 64 bits
  std::size_t non_integers_ = 0;
};

}  // namespace quorvelin::mock
