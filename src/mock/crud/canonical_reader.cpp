/*
 * Reads and rewrites canonical JSON by scanning its bytes, without building a document. Two
 * scanners carry the rest: string_end finds where a string closes, and value_end uses it to step
 * over a whole value. for_each_member walks an object with both, and the member lookups are
 * visitors of it. Member names and values are handed out as views into the caller's text, still
 * quoted and escaped, so that text must outlive them. Nothing is validated: the offsets assume no
 * white space, one colon after a name and one comma between members.
 */
#include "mock/crud/canonical_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "json/writer.h"

namespace quorvelin::mock {

namespace {

// The position after the string that opens at `start`: the first quote that no odd run of
// backslashes escapes.
std::size_t string_end(std::string_view text, std::size_t start) {
  std::size_t from = start + 1;
  while (from < text.size()) {
    const void* found = std::memchr(text.data() + from, '"', text.size() - from);
    if (!found) break;
    const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::size_t backslashes = 0;
    while (quote - backslashes > start + 1 && text[quote - backslashes - 1] == '\\') ++backslashes;
    // An even run is made of escaped backslashes, so the quote closes the string; an odd run
    // escapes it. In "a\"b" the quote at 3 follows one backslash and is passed over, the one at 5
    // follows none, and the result is 6.
    if (backslashes % 2 == 0) return quote + 1;
    from = quote + 1;
  }
  // An unclosed string counts as running to the end, so the result never lies past the text.
  return text.size();
}

// The position after the value that starts at `start`.
std::size_t value_end(std::string_view text, std::size_t start) {
  if (start >= text.size()) return text.size();
  const char first = text[start];
  if (first == '"') return string_end(text, start);
  if (first == '{' || first == '[') {
    // One counter serves braces and brackets alike, which is enough because canonical text is
    // balanced.
    std::size_t depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        // Lands on the closing quote, which the loop then steps past, so a brace inside a string
        // is not counted.
        i = string_end(text, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return text.size();
  }
  // A number, true, false or null stops before the comma or closer, which is left for the caller
  // to pass.
  const std::size_t end = text.find_first_of(",}]", start);
  return end == std::string_view::npos ? text.size() : end;
}

// Calls `visit(name, value)` for each member until it returns false.
template <class Visit>
void for_each_member(std::string_view object, Visit visit) {
  if (object.size() < 2 || object.front() != '{') return;
  // For {"a":1,"b":2} the name spans 1 to 4, the value 5 to 6, and the next round starts at 7, on
  // the quote of "b". After the last member the position is past the brace, which ends the loop;
  // in {} it is on the brace, so nothing is visited.
  std::size_t i = 1;
  while (i < object.size() && object[i] == '"') {
    const std::size_t name_end = string_end(object, i);
    const std::size_t start = name_end + 1;  // after the colon
    const std::size_t end = value_end(object, start);
    if (!visit(object.substr(i, name_end - i), object.substr(start, end - start))) return;
    i = end + 1;  // after the comma (or the closing brace)
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The contents of a quoted string. The writer escapes only quotes, backslashes and characters
// below U+0020, so a \u escape is always one byte.
std::string unquoted(std::string_view quoted) {
  std::string out;
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '\\' || i + 1 >= inner.size()) {
      out.push_back(inner[i]);
      continue;
    }
    const char escaped = inner[++i];
    if (escaped == 'u') {
      if (i + 4 < inner.size()) {
        out.push_back(static_cast<char>(hex_value(inner[i + 3]) * 16 + hex_value(inner[i + 4])));
        i += 4;
      }
      continue;
    }
    // A letter stands for a control character; a quote or a backslash for itself.
    constexpr std::string_view kLetters = "bfnrt";
    constexpr std::string_view kControls = "\b\f\n\r\t";
    // The two strings run in parallel: n is at index 2 of the letters, and index 2 of the controls
    // is the line feed.
    const std::size_t letter = kLetters.find(escaped);
    out.push_back(letter == std::string_view::npos ? escaped : kControls[letter]);
  }
  return out;
}

bool is_float_text(std::string_view number) {
  return number.find_first_of(".eE") != std::string_view::npos;
}

bool name_less(std::string_view a, std::string_view b) {
  // The quotes must go before comparing: a closing quote (0x22) sorts after a space (0x20), which
  // would put "a" behind "a b". Escaped names are decoded first, since members are ordered by
  // their real bytes: a line feed (0x0A) comes before A (0x41), but its written form starts with a
  // backslash (0x5C) and would come after.
  if (a.find('\\') == std::string_view::npos && b.find('\\') == std::string_view::npos)
    return a.substr(1, a.size() - 2) < b.substr(1, b.size() - 2);
  return unquoted(a) < unquoted(b);
}

void append_member(std::string& out, const MemberText& member) {
  // Expects `out` to begin with the opening brace, so a length above 1 means a member is already
  // there.
  if (out.size() > 1) out.push_back(',');
  out += member.name;
  out.push_back(':');
  out += member.value;
}

void append_line_break(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

}  // namespace

void append_pretty(std::string& out, std::string_view text, int depth) {
  out.reserve(out.size() + text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '{':
      case '[':
        // An empty container stays on one line as {} or [], and leaves the depth unchanged.
        if (i + 1 < text.size() && (text[i + 1] == '}' || text[i + 1] == ']')) {
          out.append(text.substr(i, 2));
          ++i;
        } else {
          out.push_back(c);
          append_line_break(out, ++depth);
        }
        break;
      case '}':
      case ']':
        // The depth drops before the break, so the closer lines up with the line that opened its
        // container.
        append_line_break(out, --depth);
        out.push_back(c);
        break;
      case ',':
        out.push_back(',');
        append_line_break(out, depth);
        break;
      case ':':
        out += ": ";
        break;
      default: {  // a string or a scalar, copied whole
        // Strings are taken whole here, so commas, colons and braces inside them never reach the
        // cases above.
        const std::size_t end = value_end(text, i);
        out.append(text.substr(i, end - i));
        i = end - 1;
      }
    }
  }
}

std::string quoted_name(std::string_view name) {
  std::string out;
  // Uses the same string writer as the canonical texts, so a name can be found by comparing bytes.
  json::append_string(out, name);
  return out;
}

std::vector<MemberText> object_members(std::string_view object) {
  std::vector<MemberText> members;
  for_each_member(object, [&](std::string_view name, std::string_view value) {
    members.push_back({name, value});
    return true;
  });
  return members;
}

std::optional<std::string_view> member_value(std::string_view object, std::string_view quoted) {
  std::optional<std::string_view> found;
  for_each_member(object, [&](std::string_view name, std::string_view value) {
    if (name == quoted) found = value;
    // Returning false at the first match ends the walk; names occur once, so no later member could
    // matter.
    return !found;
  });
  return found;
}

std::string value_text(std::string_view value) {
  if (value.empty() || value == "null") return {};
  if (value.front() == '"') return unquoted(value);
  return std::string(value);  // a float's text form is its JSON number form too
}

std::string_view value_text_view(std::string_view value, std::deque<std::string>& storage) {
  if (value.empty() || value == "null") return {};
  if (value.front() != '"') return value;
  if (value.find('\\') == std::string_view::npos) return value.substr(1, value.size() - 2);
  // A deque keeps references to its elements valid as it grows at the end, so views returned
  // earlier stay good; a vector could move its strings and leave them dangling.
  return storage.emplace_back(unquoted(value));
}

bool value_text_equals(std::string_view value, std::string_view text) {
  if (!value.empty() && value.front() == '"' && value.find('\\') == std::string_view::npos)
    return value.substr(1, value.size() - 2) == text;
  // A bare null has to be caught here, because its text form is empty: it equals "" and not the
  // text null. The quoted string "null" was compared by its contents above.
  if (value.empty() || value.front() == '"' || value == "null") return value_text(value) == text;
  return value == text;
}

std::optional<double> number_value(std::string_view value) {
  if (value.empty() || !(value.front() == '-' || (value.front() >= '0' && value.front() <= '9')))
    return std::nullopt;
  const char* begin = value.data();
  const char* end = value.data() + value.size();
  if (is_float_text(value)) {
    double number = 0;
    std::from_chars(begin, end, number);
    return number;
  }
  std::int64_t signed_number = 0;
  // Beyond 2^53 the conversion may round: 9007199254740993 becomes 9007199254740992.
  if (std::from_chars(begin, end, signed_number).ec == std::errc())
    return static_cast<double>(signed_number);
  // Reached by integers above the signed range, from 9223372036854775808 on.
  std::uint64_t unsigned_number = 0;
  std::from_chars(begin, end, unsigned_number);
  return static_cast<double>(unsigned_number);
}

IntegerForm integer_form(std::string_view value, long long* fits) {
  // The spelling decides, not the value: 1.0 and 1e3 are NotInteger. `*fits` is written only when
  // the answer is Fits.
  if (value.empty() || !(value.front() == '-' || (value.front() >= '0' && value.front() <= '9')) ||
      is_float_text(value))
    return IntegerForm::NotInteger;
  long long number = 0;
  if (std::from_chars(value.data(), value.data() + value.size(), number).ec != std::errc())
    return IntegerForm::TooLarge;  // an unsigned one: a negative one this large is a float
  *fits = number;
  return IntegerForm::Fits;
}

std::string with_members(const std::vector<MemberText>& object,
                         const std::vector<MemberText>& overlay) {
  std::string out = "{";
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < object.size() || j < overlay.size()) {
    // A merge of two sorted lists, which keeps the result canonical without sorting again. Members
    // a=1, c=3 with overlay b=2, c=4 give {"a":1,"b":2,"c":4}.
    if (j == overlay.size() || (i < object.size() && name_less(object[i].name, overlay[j].name))) {
      append_member(out, object[i++]);
    } else {
      // On equal names the old member is skipped and the overlay's is written, even if its value
      // is null. Comparing bytes is enough, since a name has one canonical spelling.
      if (i < object.size() && object[i].name == overlay[j].name) ++i;
      append_member(out, overlay[j++]);
    }
  }
  out.push_back('}');
  return out;
}

}  // namespace quorvelin::mock
