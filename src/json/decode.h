#pragma once
// Decoding of JSON values into records, with the reader's error texts: "missing field `id`",
// "invalid type: integer `5`, expected a string", "invalid value: integer `-1`, expected u16",
// "invalid length 3, expected struct KeyValuePair with 5 elements".
//
// A record describes its fields once, in declaration order (which is also the array form's
// order); `decode_record` handles both forms. Two policies exist: every non-optional field is
// required (the HTTP family), or every field has a default (the mock family).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/expected.h"
#include "json/json.h"

namespace quorvelin::json {

// "integer `-1`", "floating point `8080.0`", "string \"x\"", "sequence", "map", ...
std::string describe(const Json& value);

Failure invalid_type(const Json& found, std::string_view expected);
Failure invalid_value(const Json& found, std::string_view expected);
Failure invalid_length(std::size_t length, std::string_view expected);
Failure missing_field(std::string_view key);

// Field decoders by target type. Records add their own overloads of `decode_into` next to their
// types, found through argument-dependent lookup.
Expected<void> decode_into(const Json& value, std::string& out);
Expected<void> decode_into(const Json& value, bool& out);
Expected<void> decode_into(const Json& value, std::uint16_t& out);
Expected<void> decode_into(const Json& value, std::uint64_t& out);
Expected<void> decode_into(const Json& value, double& out);

template <class T>
Expected<void> decode_into(const Json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T decoded{};
  if (auto result = decode_into(value, decoded); !result) return result;
  out = std::move(decoded);
  return {};
}

template <class T>
Expected<void> decode_into(const Json& value, std::vector<T>& out) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<T> decoded;
  decoded.reserve(value.size());
  for (const Json& element : value) {
    T item{};
    if (auto result = decode_into(element, item); !result) return result;
    decoded.push_back(std::move(item));
  }
  out = std::move(decoded);
  return {};
}

enum class MissingFields { Required, Defaulted };

template <class Record>
struct Field {
  std::string_view key;
  bool optional;  // only used when missing fields are required
  Expected<void> (*decode)(const Json& value, Record& record);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class R, class T>
R record_of(T R::*);

// field<&HttpRequest::id>("id")
template <auto Member>
constexpr auto field(std::string_view key) {
  using Record = decltype(record_of(Member));
  using Value = std::remove_reference_t<decltype(std::declval<Record&>().*Member)>;
  return Field<Record>{key, IsOptional<Value>::value,
                       [](const Json& value, Record& record) -> Expected<void> {
                         return decode_into(value, record.*Member);
                       }};
}

template <class Record, std::size_t N>
Expected<Record> decode_record(const Json& value, std::string_view struct_name,
                               const std::array<Field<Record>, N>& fields, MissingFields policy) {
  Record record{};
  if (value.is_object()) {
    std::array<bool, N> seen{};
    // nlohmann keeps members in ascending byte order of their names, the order that decides
    // which failure is reported first.
    for (const auto& [key, member] : value.items()) {
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].key != key) continue;
        if (auto result = fields[i].decode(member, record); !result) return result.failure();
        seen[i] = true;
        break;
      }
    }
    if (policy == MissingFields::Required) {
      for (std::size_t i = 0; i < N; ++i)
        if (!seen[i] && !fields[i].optional) return missing_field(fields[i].key);
    }
    return record;
  }
  if (value.is_array()) {
    const std::size_t length = value.size();
    for (std::size_t i = 0; i < N && i < length; ++i)
      if (auto result = fields[i].decode(value[i], record); !result) return result.failure();
    if (length < N && policy == MissingFields::Required)
      return invalid_length(length,
                            std::string(struct_name) + " with " + std::to_string(N) + " elements");
    if (length > N) return invalid_length(length, "fewer elements in array");
    return record;
  }
  return invalid_type(value, struct_name);
}

}  // namespace quorvelin::json
