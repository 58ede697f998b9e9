/*
 * Maps each id text to the place of its first item and keeps the tallies from which a new id is
 * chosen. A rebuild scans all places once; afterwards add() and remove() keep the entries and
 * tallies in step, so both must be given the same text for the same item. After a compaction,
 * renumber() only translates the places.
 */
#include "mock/crud/ids.h"

#include <limits>

#include "mock/crud/canonical_reader.h"
#include "mock/template/random.h"
#include "text/white_space.h"

namespace quorvelin::mock {

std::string crud_id_field(std::string_view configured) {
  std::string_view trimmed = text::trim_white_space(configured);
  return trimmed.empty() ? std::string("id") : std::string(trimmed);
}

std::optional<std::string> item_field_text(std::string_view item, std::string_view quoted) {
  auto member = member_value(item, quoted);
  if (!member) return std::nullopt;
  return value_text(*member);
}

void CrudIdIndex::rebuild(const std::string& field, const std::vector<ItemText>& places) {
  built_ = true;
  field_ = field;
  quoted_field_ = quoted_name(field);
  entries_.clear();
  integers_.clear();
  non_integers_ = 0;
  // Ascending order matters, because add() keeps the place it meets first for an id.
  for (std::size_t place = 0; place < places.size(); ++place)
    if (!places[place].empty()) add(places[place].view(), place);
}

void CrudIdIndex::add(std::string_view item, std::size_t place) {
  auto id = member_value(item, quoted_field_);
  if (!id) return;
  // For a repeated id try_emplace leaves the entry as it is and only the count grows: id 7 at
  // places 2 and 5 gives first 2, count 2.
  auto [entry, added] =
      entries_.try_emplace(value_text(*id), Entry{static_cast<std::uint32_t>(place), 0});
  ++entry->second.count;
  long long integer = 0;
  switch (integer_form(*id, &integer)) {
    case IntegerForm::Fits:
      ++integers_[integer];
      break;
    // Tallied nowhere, so such an id neither raises the next integer nor switches new ids to
    // UUIDs.
    case IntegerForm::TooLarge:
      break;
    case IntegerForm::NotInteger:
      ++non_integers_;
      break;
  }
}

void CrudIdIndex::remove(std::string_view item, std::size_t place,
                         const std::vector<ItemText>& places) {
  auto id = member_value(item, quoted_field_);
  if (!id) return;
  const std::string text = value_text(*id);
  auto entry = entries_.find(text);
  if (entry != entries_.end()) {
    if (--entry->second.count == 0) {
      entries_.erase(entry);
    } else if (entry->second.first == place) {
      // Another item carries the same id (seed data may repeat one): the next of them is first.
      for (std::size_t next = place + 1; next < places.size(); ++next) {
        // With one id at places 2, 5 and 9, removing place 2 stops here at 5.
        if (!places[next].empty() && item_field_text(places[next].view(), quoted_field_) == text) {
          entry->second.first = static_cast<std::uint32_t>(next);
          break;
        }
      }
    }
  }
  long long integer = 0;
  switch (integer_form(*id, &integer)) {
    case IntegerForm::Fits:
      if (auto found = integers_.find(integer); found != integers_.end() && --found->second == 0)
        integers_.erase(found);
      break;
    case IntegerForm::TooLarge:
      break;
    case IntegerForm::NotInteger:
      if (non_integers_ > 0) --non_integers_;
      break;
  }
}

// The items must keep their relative order, or the first place of a repeated id would no longer be
// its first.
void CrudIdIndex::renumber(const std::vector<std::size_t>& moved_to) {
  for (auto& [id, entry] : entries_)
    entry.first = static_cast<std::uint32_t>(moved_to[entry.first]);
}

std::optional<std::size_t> CrudIdIndex::first_place(const std::string& id) const {
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return std::nullopt;
  return entry->second.first;
}

Json CrudIdIndex::next_id() const {
  if (non_integers_ > 0) return templates::random_uuid();
  if (integers_.empty()) return 1;
  // The map is ordered, so its last key is the largest: ids 3, 7 and 7 give 8, still 8 after one 7
  // is removed, and 4 after both are.
  const long long largest = integers_.rbegin()->first;
  if (largest == std::numeric_limits<long long>::max()) return templates::random_uuid();
  return largest + 1;
}

}  // namespace quorvelin::mock
