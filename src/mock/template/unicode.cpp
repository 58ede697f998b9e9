#include "mock/template/unicode.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "text/ascii.h"
#include "text/utf8.h"

namespace quorvelin::templates {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_case_map() {
  // One per thread: a UCaseMap must not be shared between threads that use it at once.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("root", 0, &status));
  }();
  return map.get();
}

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

std::string icu_case_mapped(std::string_view text, CaseFunction function) {
  const std::string valid = text::to_valid_utf8(text);
  UCaseMap* map = root_case_map();
  if (!map) return valid;
  // Full mappings may grow a text (ß becomes SS); one retry with the size ICU asks for.
  std::string out(valid.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = function(map, out.data(), static_cast<int32_t>(out.size()),
                                     valid.data(), static_cast<int32_t>(valid.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) return valid;
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  return valid;
}

// The ASCII mapping is a template argument so that it is made in line, a letter at a time.
// ASCII text, the usual case, is mapped as it is copied; the first other byte hands the whole
// text to ICU instead.
template <char (*ascii)(char)>
void append_case_mapped(std::string& out, std::string_view text, CaseFunction function) {
  const std::size_t start = out.size();
  out += text;
  char* const mapped = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(mapped[i]) >= 0x80) {
      out.resize(start);
      out += icu_case_mapped(text, function);
      return;
    }
    mapped[i] = ascii(mapped[i]);
  }
}

}  // namespace

CodePoint decode_multibyte(std::string_view text, std::size_t offset) {
  const std::string_view rest = text.substr(offset);
  const std::size_t length = text::utf8_sequence_length(rest);
  if (length == 0) return {U'\uFFFD', text::invalid_sequence_length(rest)};
  return {text::decode_utf8_sequence(rest.substr(0, length)), length};
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count)
    offset += code_point_at(text, offset).length;
  return count;
}

std::size_t byte_offset_of(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  for (; count > 0 && offset < text.size(); --count) offset += code_point_at(text, offset).length;
  return offset;
}

void append_upper(std::string& out, std::string_view text) {
  append_case_mapped<text::upper_ascii_char>(out, text, ucasemap_utf8ToUpper);
}

void append_lower(std::string& out, std::string_view text) {
  append_case_mapped<text::lower_ascii_char>(out, text, ucasemap_utf8ToLower);
}

std::string to_upper(std::string_view text) {
  std::string out;
  append_upper(out, text);
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out;
  append_lower(out, text);
  return out;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t first = code_point_at(text, 0).length;
  std::string out = to_upper(text.substr(0, first));
  out.append(text.substr(first));
  return out;
}

}  // namespace quorvelin::templates
