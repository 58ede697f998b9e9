#include "mock/template/member_table.h"

#include "mock/template/values.h"

namespace quorvelin::templates {

const Json* object_member(const Json::object_t& members, std::string_view name) {
  if (members.size() > MemberTable::kCapacity) {
    if (auto exact = members.find(name); exact != members.end()) return &exact->second;
  }
  // Small objects, the usual case, are walked once for both kinds of match.
  const Json* folded = nullptr;
  for (const auto& [key, member] : members) {
    const KeyMatch match = match_key(key, name);
    if (match == KeyMatch::Exact) return &member;
    if (match == KeyMatch::Folded && !folded) folded = &member;
  }
  return folded;
}

const Json* MemberTable::scan(std::string_view name, std::uint8_t& position) const {
  const Json* folded = nullptr;
  for (std::size_t i = 0; i < size_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.key_size != name.size()) continue;
    const KeyMatch match = match_key(entry.name(), name);
    if (match == KeyMatch::Exact) {
      position = static_cast<std::uint8_t>(i);
      return entry.value;
    }
    if (match == KeyMatch::Folded && !folded) folded = entry.value;
  }
  return folded;
}

bool MemberTable::fill(const Json& value) {
  size_ = 0;
  const auto* members = value.get_ptr<const Json::object_t*>();
  if (!members || members->size() > kCapacity) return false;
  for (const auto& [key, member] : *members) entries_[size_++] = {key.data(), key.size(), &member};
  return true;
}

const Json* TabledValue::lookup_through(std::span<const std::string_view> segments,
                                        std::uint8_t& position) const {
  if (state_ == State::Unknown) state_ = table_.fill(*value_) ? State::Tabled : State::Untabled;
  if (state_ == State::Untabled || segments.empty()) return lookup_segments(*value_, segments);
  const Json* first = table_.find(segments.front(), position);
  if (!first || segments.size() == 1) return first;
  return lookup_segments(*first, segments.subspan(1));
}

}  // namespace quorvelin::templates
