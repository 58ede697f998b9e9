#pragma once
// Our JSON writer: compact or two-space pretty, the system's number form, and strings escaped
// minimally. It never throws and never writes invalid UTF-8 (bad bytes become U+FFFD).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace quorvelin::json {

enum class Style { Compact, Pretty };

// Appends `text` as a quoted JSON string: only ", \, and characters below U+0020 are escaped.
void append_string(std::string& out, std::string_view text);
// The same without the quotes, for a string written piece by piece.
void append_string_contents(std::string& out, std::string_view text);
// Turns `text` into its quoted JSON string in its own room, when the room holds it and the text
// is well-formed UTF-8 (nothing in it to replace); otherwise false, and `text` is unchanged. A
// long text is then never held twice.
bool quote_in_place(std::string& text);
// The room past a text of `size` bytes that quote_in_place is likely to need: the quotes, and the
// escapes of a text that is itself JSON, whose quotation marks come every few bytes.
std::size_t quoting_room(std::size_t size);
// How many bytes append_string_contents writes for `text`.
std::size_t escaped_size(std::string_view text);
// Makes room for `out` to hold `size` bytes, in memory fit for a text of many megabytes.
void reserve_text(std::string& out, std::size_t size);

// A value's JSON text; object members come out in ascending byte order of their names.
std::string to_text(const Json& value, Style style = Style::Compact);
void append_value(std::string& out, const Json& value, Style style = Style::Compact);

// Writes records member by member in the order the caller gives, with commas placed for it.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& string(std::string_view text);
  Writer& optional_string(const std::optional<std::string>& text);  // null when absent
  Writer& boolean(bool value);
  Writer& null();
  Writer& unsigned_integer(std::uint64_t value);
  Writer& integer(std::int64_t value);
  Writer& value(const Json& value);

  // A map of names to texts as a JSON object, in the container's own order.
  template <class Map>
  Writer& string_map(const Map& map) {
    begin_object();
    for (const auto& [name, text] : map) key(name).string(text);
    return end_object();
  }

 private:
  void before_value();
  std::string& out_;
  std::vector<bool> first_in_container_;
  bool after_key_ = false;
};

}  // namespace quorvelin::json
