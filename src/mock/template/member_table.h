#pragma once
// The members of a small object laid out flat, so that the many lookups of one render into the
// same object (the root, the item of an "each") compare keys without walking the object's tree.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "json/json.h"

namespace quorvelin::templates {

// How a member's key answers to a name: not at all, with ASCII letters folded, or byte for byte.
enum class KeyMatch : std::uint8_t { None, Folded, Exact };

// Names are short: comparing them in line costs less than calling out to memcmp. From 4 to 8
// bytes, two 4-byte words that may overlap cover them.
inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size >= 4 && size <= 8) {
    auto word = [](const char* at) {
      std::uint32_t w;
      std::memcpy(&w, at, sizeof w);
      return w;
    };
    return word(a) == word(b) && word(a + size - 4) == word(b + size - 4);
  }
  for (std::size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline KeyMatch match_key(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return KeyMatch::None;
  KeyMatch match = KeyMatch::Exact;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char a = key[i];
    const char b = name[i];
    if (a == b) continue;
    const char folded_a = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
    const char folded_b = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
    if (folded_a != folded_b) return KeyMatch::None;
    match = KeyMatch::Folded;
  }
  return match;
}

// The member named exactly `name`, else the first in key order whose name matches it with ASCII
// letters folded.
const Json* object_member(const Json::object_t& members, std::string_view name);

class MemberTable {
 public:
  static constexpr std::size_t kCapacity = 8;

  // Whether `value` was laid out: objects of at most kCapacity members are.
  bool fill(const Json& value);

  // As object_member, over the members laid out. `position` is where an exact match is tried
  // first, and where one is found: objects alike, such as the items of an array, keep a name in
  // the same place.
  [[gnu::always_inline]] const Json* find(std::string_view name, std::uint8_t& position) const {
    if (position < size_) {
      const Entry& guess = entries_[position];
      if (guess.key_size == name.size() && same_bytes(guess.key, name.data(), name.size()))
        return guess.value;
    }
    return scan(name, position);
  }

 private:
  const Json* scan(std::string_view name, std::uint8_t& position) const;

  struct Entry {
    const char* key;
    std::size_t key_size;
    const Json* value;
    std::string_view name() const { return {key, key_size}; }
  };
  Entry entries_[kCapacity];  // only the first size_ are ever read
  std::size_t size_ = 0;
};

// A value with its members laid out when first looked into; for values that stay the same while
// many lookups go through them.
class TabledValue {
 public:
  explicit TabledValue(const Json& value) : value_(&value) {}

  // Stands for `value` from now on, as if made anew.
  void reset(const Json& value) {
    value_ = &value;
    state_ = State::Unknown;
  }

  const Json& value() const { return *value_; }

  // The value reached through `segments` (see lookup_segments in values.h); `position` as in
  // MemberTable::find, for the first segment.
  const Json* lookup(std::span<const std::string_view> segments, std::uint8_t& position) const {
    // The usual case, one name looked up in a value already laid out, without a call.
    if (state_ == State::Tabled && segments.size() == 1) return table_.find(segments[0], position);
    return lookup_through(segments, position);
  }

 private:
  const Json* lookup_through(std::span<const std::string_view> segments,
                             std::uint8_t& position) const;

  enum class State : std::uint8_t { Unknown, Tabled, Untabled };
  const Json* value_;
  mutable State state_ = State::Unknown;
  mutable MemberTable table_;
};

}  // namespace quorvelin::templates
