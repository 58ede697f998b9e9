#pragma once
// Reading the store's canonical JSON texts (see canonical.h) without parsing them into a
// document: their top-level members, a value's text form, a number's value; and writing them
// out in the pretty form. Only canonical texts
// are read: no white space, members once each and in order, the writer's escapes.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin::mock {

// One member of an object text: the name as written (quoted and escaped) and the value's text.
struct MemberText {
  std::string_view name;
  std::string_view value;
};

// `name` as it is written in a canonical text, quotes included: members are found by it.
std::string quoted_name(std::string_view name);

// The members of an object text in their order; none for another value or an empty object.
std::vector<MemberText> object_members(std::string_view object);

// The value of the member written `quoted`; nothing when the text is no object or lacks it.
std::optional<std::string_view> member_value(std::string_view object, std::string_view quoted);

// The text form of a value, as templates give it: a string's contents, nothing for null, the
// JSON text of anything else.
std::string value_text(std::string_view value);
// The same as a view: into `value` itself, or (for a string with escapes) into a text added to
// `storage`.
std::string_view value_text_view(std::string_view value, std::deque<std::string>& storage);
// Whether the text form of `value` is `text`, mostly without building it.
bool value_text_equals(std::string_view value, std::string_view text);

// A number value as a 64-bit float; nothing for any other value.
std::optional<double> number_value(std::string_view value);

enum class IntegerForm { Fits, TooLarge, NotInteger };
// Whether a value is an integer that fits in 64 signed bits (then in `*fits`).
IntegerForm integer_form(std::string_view value, long long* fits);

// `object`'s members with `overlay`'s set over them (both in canonical order), as an object text.
std::string with_members(const std::vector<MemberText>& object,
                         const std::vector<MemberText>& overlay);

// Appends a canonical text as the writer's pretty form would write its value at nesting `depth`
// (two spaces per level, one member or element per line, ": " after a name).
void append_pretty(std::string& out, std::string_view text, int depth = 0);

}  // namespace quorvelin::mock
