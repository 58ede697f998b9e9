#include "mock/crud/ids.h"

#include <limits>

#include "mock/template/random.h"
#include "mock/template/template.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

enum class IdKind { Integer, TooLarge, NotInteger };

IdKind id_kind(const Json& id) {
  if (id.is_number_integer() && !id.is_number_unsigned()) return IdKind::Integer;
  if (id.is_number_unsigned()) {
    return id.get<std::uint64_t>() >
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? IdKind::TooLarge
               : IdKind::Integer;
  }
  return IdKind::NotInteger;
}

const Json* id_member(const Json& item, const std::string& field) {
  if (!item.is_object()) return nullptr;
  auto found = item.find(field);
  return found == item.end() ? nullptr : &*found;
}

template <class Map, class Key>
void decrement(Map& map, const Key& key) {
  auto found = map.find(key);
  if (found == map.end()) return;
  if (--found->second == 0) map.erase(found);
}

}  // namespace

std::string crud_id_field(std::string_view configured) {
  std::string_view trimmed = text::trim_white_space(configured);
  return trimmed.empty() ? std::string("id") : std::string(trimmed);
}

std::optional<std::string> item_field_text(const Json& item, const std::string& name) {
  const Json* member = id_member(item, name);
  if (!member) return std::nullopt;
  return templates::value_to_string(*member);
}

std::optional<std::size_t> find_item(const std::vector<Json>& items, const std::string& field,
                                     const std::string& id) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (item_field_text(items[i], field) == id) return i;
  return std::nullopt;
}

void CrudIdIndex::rebuild(const std::string& field, const std::vector<Json>& items) {
  built_ = true;
  field_ = field;
  counts_.clear();
  integers_.clear();
  non_integers_ = 0;
  for (const Json& item : items) add(item);
}

void CrudIdIndex::add(const Json& item) {
  const Json* id = id_member(item, field_);
  if (!id) return;
  ++counts_[templates::value_to_string(*id)];
  switch (id_kind(*id)) {
    case IdKind::Integer:
      ++integers_[id->get<std::int64_t>()];
      break;
    case IdKind::TooLarge:
      break;
    case IdKind::NotInteger:
      ++non_integers_;
      break;
  }
}

void CrudIdIndex::remove(const Json& item) {
  const Json* id = id_member(item, field_);
  if (!id) return;
  decrement(counts_, templates::value_to_string(*id));
  switch (id_kind(*id)) {
    case IdKind::Integer:
      decrement(integers_, id->get<std::int64_t>());
      break;
    case IdKind::TooLarge:
      break;
    case IdKind::NotInteger:
      if (non_integers_ > 0) --non_integers_;
      break;
  }
}

Json CrudIdIndex::next_id() const {
  if (non_integers_ > 0) return templates::random_uuid();
  if (integers_.empty()) return 1;
  const std::int64_t largest = integers_.rbegin()->first;
  if (largest == std::numeric_limits<std::int64_t>::max()) return templates::random_uuid();
  return largest + 1;
}

}  // namespace quorvelin::mock
