#include "json/writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "json/number_form.h"
#include "platform/memory.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace quorvelin::json {
namespace {

// The escape of one ASCII byte, or nothing when it is written as it is.
std::string_view ascii_escape(char c, char (&unicode)[6]) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20) return {};
  unicode[0] = '\\';
  unicode[1] = 'u';
  unicode[2] = unicode[3] = '0';
  unicode[4] = text::kLowerHexDigits[byte >> 4];
  unicode[5] = text::kLowerHexDigits[byte & 0xF];
  return {unicode, 6};
}

// Where the run of ASCII bytes from `i` that need no escape ends, sixteen bytes at a time (eight
// where the processor has no vector registers, then for the rest): an answer of many megabytes is
// almost all such runs, and a JSON text in a string has a quotation mark every few bytes, so the
// run's end is found within its word, not byte by byte.
[[gnu::always_inline]] inline std::size_t plain_ascii_end(std::string_view text, std::size_t i) {
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // Signed, the bytes from 0x80 on are below the space too.
    const __m128i special =
        _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (const int found = _mm_movemask_epi8(special))
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  // The high bit of each byte below n; past the first such byte a borrow may mark more, so
  // only the lowest mark is exact.
  auto bytes_below = [](std::uint64_t word, std::uint8_t n) {
    return (word - kOnes * n) & ~word & kHighs;
  };
  auto bytes_equal = [&](std::uint64_t word, std::uint8_t b) {
    return bytes_below(word ^ (kOnes * b), 1);
  };
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t marks = (word & kHighs) | bytes_below(word, 0x20) | bytes_equal(word, '"') |
                                bytes_equal(word, '\\');
    if (!marks) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    break;
  }
  return i;
}

void append_indent(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write_value(std::string& out, const Json& value, Style style, int depth) {
  const bool pretty = style == Style::Pretty;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      append_integer(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      append_unsigned(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      append_float(out, value.get<double>());
      return;
    case Json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::binary:
      out += "null";
      return;
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const Json& element : value) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) append_indent(out, depth + 1);
        write_value(out, element, style, depth + 1);
      }
      if (pretty) append_indent(out, depth);
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) append_indent(out, depth + 1);
        append_string(out, name);
        out += pretty ? ": " : ":";
        write_value(out, member, style, depth + 1);
      }
      if (pretty) append_indent(out, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

namespace {

// Writes `text` as a JSON string's contents through `out`, which appends bytes or only counts
// them: one walk for both, so that a measured text is written to the byte as measured.
template <class Out>
void escape_contents(Out& out, std::string_view text) {
  // Bytes that need no escape are passed on in runs: long bodies are mostly such runs.
  std::size_t run_start = 0;
  std::size_t i = 0;
  auto flush_run = [&] { out.append(text.data() + run_start, i - run_start); };
  while (i < text.size()) {
    i = plain_ascii_end(text, i);
    if (i == text.size()) break;
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      std::string_view rest = text.substr(i);
      if (std::size_t n = text::utf8_sequence_length(rest)) {
        i += n;
        continue;
      }
      flush_run();
      out.replacement();
      i += text::invalid_sequence_length(rest);
    } else if (byte == '"' || byte == '\\') {
      flush_run();
      const char escape[2] = {'\\', static_cast<char>(byte)};
      out.append(escape, 2);
      ++i;
    } else {
      flush_run();
      char unicode[6];
      std::string_view escape = ascii_escape(text[i], unicode);
      out.append(escape.data(), escape.size());
      ++i;
    }
    run_start = i;
  }
  flush_run();
}

// Writes straight into room made in the string once, for the text as it is (and a little for
// escapes), within what the caller reserved when it reserved enough; grows when escapes need
// more. A text with an escape every few bytes (JSON inside a string) then costs no call per
// piece into the string.
class Appender {
 public:
  Appender(std::string& out, std::size_t text_size) : out_(out), at_(out.size()) {
    make_room(text_size);
  }
  ~Appender() { out_.resize(at_); }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  [[gnu::always_inline]] void append(const char* bytes, std::size_t size) {
    if (size == 0) return;  // an empty text may have no bytes to point at
    if (out_.size() - at_ < size) make_room(size);
    std::memcpy(out_.data() + at_, bytes, size);
    at_ += size;
  }
  void replacement() {
    append(text::kReplacementCharacter.data(), text::kReplacementCharacter.size());
  }

 private:
  static constexpr std::size_t kSlack = 16;

  [[gnu::noinline]] void make_room(std::size_t size) {
    const std::size_t needed = at_ + size;
    out_.resize(needed <= out_.capacity() ? std::min(out_.capacity(), needed + kSlack) : needed);
  }

  std::string& out_;
  std::size_t at_;
};

struct Counter {
  std::size_t size = 0;
  bool replaced = false;
  void append(const char*, std::size_t bytes) { size += bytes; }
  void replacement() {
    size += text::kReplacementCharacter.size();
    replaced = true;
  }
};

// The last byte before `end` that is written as an escape, in a text of well-formed UTF-8 (whose
// bytes from 0x80 on are all written as they are); npos when there is none.
std::size_t last_escaped_before(const char* data, std::size_t end) {
  std::size_t i = end;
#ifdef __SSE2__
  const __m128i last_control = _mm_set1_epi8(0x1f);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; i >= 16; i -= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 16));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, last_control), last_control);
    const __m128i special = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (const int found = _mm_movemask_epi8(special))
      return i - 16 + static_cast<std::size_t>(31 - __builtin_clz(static_cast<unsigned>(found)));
  }
#endif
  while (i > 0) {
    const auto byte = static_cast<unsigned char>(data[--i]);
    if (byte < 0x20 || byte == '"' || byte == '\\') return i;
  }
  return std::string_view::npos;
}

// From this length on a text that may not fit is measured before it is written: an escape past
// the room made for it would move all that was written so far, and hold it twice meanwhile.
constexpr std::size_t kMeasuredLength = 64 * 1024;

}  // namespace

void append_string_contents(std::string& out, std::string_view text) {
  Appender appender(out, text.size());
  escape_contents(appender, text);
}

std::size_t escaped_size(std::string_view text) {
  Counter counter;
  escape_contents(counter, text);
  return counter.size;
}

void reserve_text(std::string& out, std::size_t size) {
  platform::reserve_large(out, size);
}

namespace {

// Whether every byte of `text` is ASCII that needs no escape.
bool plain_ascii(std::string_view text) {
  for (std::size_t i = plain_ascii_end(text, 0); i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return false;
  }
  return true;
}

// Below this length a text is first checked for needing no escape at all, as names, ids and
// times do: it is then copied whole, without making room for escapes first.
constexpr std::size_t kShortText = 64;

}  // namespace

void append_string(std::string& out, std::string_view text) {
  if (text.size() < kShortText && plain_ascii(text)) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  if (out.capacity() - out.size() < text.size() + 2) {
    const std::size_t contents = text.size() < kMeasuredLength ? text.size() : escaped_size(text);
    reserve_text(out, out.size() + contents + 2);
  }
  out.push_back('"');
  append_string_contents(out, text);
  out.push_back('"');
}

bool quote_in_place(std::string& text) {
  Counter measured;
  escape_contents(measured, text);
  if (measured.replaced || text.capacity() < measured.size + 2) return false;
  // From the end backwards, each run moves once to where it ends up, the escape before it
  // written after it has moved: what is still to be moved always lies before what is written.
  std::size_t from = text.size();
  text.resize(measured.size + 2);
  char* data = text.data();
  std::size_t to = measured.size + 1;
  data[to] = '"';
  for (;;) {
    const std::size_t escaped = last_escaped_before(data, from);
    const std::size_t run_begin = escaped == std::string_view::npos ? 0 : escaped + 1;
    to -= from - run_begin;
    std::memmove(data + to, data + run_begin, from - run_begin);
    if (escaped == std::string_view::npos) break;
    char unicode[6];
    const std::string_view escape = ascii_escape(data[escaped], unicode);
    to -= escape.size();
    std::memcpy(data + to, escape.data(), escape.size());
    from = escaped;
  }
  data[0] = '"';
  return true;
}

std::size_t quoting_room(std::size_t size) {
  return size / 4 + 2;
}

std::string to_text(const Json& value, Style style) {
  std::string out;
  append_value(out, value, style);
  return out;
}

void append_value(std::string& out, const Json& value, Style style) {
  write_value(out, value, style, 0);
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_in_container_.empty()) {
    if (!first_in_container_.back()) out_.push_back(',');
    first_in_container_.back() = false;
  }
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  first_in_container_.push_back(true);
  return *this;
}

Writer& Writer::end_object() {
  out_.push_back('}');
  first_in_container_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  first_in_container_.push_back(true);
  return *this;
}

Writer& Writer::end_array() {
  out_.push_back(']');
  first_in_container_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_string(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  before_value();
  append_string(out_, text);
  return *this;
}

Writer& Writer::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

Writer& Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::unsigned_integer(std::uint64_t value) {
  before_value();
  append_unsigned(out_, value);
  return *this;
}

Writer& Writer::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
  return *this;
}

Writer& Writer::value(const Json& value) {
  before_value();
  append_value(out_, value);
  return *this;
}

}  // namespace quorvelin::json
