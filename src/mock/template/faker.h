#pragma once
// The fake-data generator behind "{{faker.<kind>}}" and the faker helper.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelin::templates {

// A kind of fake data, found once by its name.
using FakeKind = std::int16_t;
inline constexpr FakeKind kNoFakeKind = -1;

// The kind named exactly `kind`, or kNoFakeKind.
FakeKind find_fake_kind(std::string_view kind);

// Appends one freshly drawn value of `kind` (not kNoFakeKind).
void append_fake(std::string& out, FakeKind kind);

// One freshly drawn value of `kind` ("email", "cpf", "pastDate"...), or nothing for a kind that
// does not exist. Kinds are matched exactly.
std::optional<std::string> generate_fake(std::string_view kind);

// Address form of a name: lower case, common Portuguese accents dropped, anything that is not an
// ASCII letter or digit turned into ".". João becomes joao.
std::string slugify_name(std::string_view name);

}  // namespace quorvelin::templates
