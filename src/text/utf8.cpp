#include "text/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvelin::text {
namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The range the second byte must lie in, which rules out overlong forms, surrogates and code
// points above U+10FFFF.
struct LeadInfo {
  std::size_t length;  // 0: not a lead byte
  unsigned char second_min;
  unsigned char second_max;
};

LeadInfo lead_info(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead >= 0xE1 && lead <= 0xEC) return {3, 0x80, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xEE && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes of the sequence at the start are well-formed so far (lead included).
std::size_t matched_prefix(std::string_view bytes, const LeadInfo& info) {
  std::size_t matched = 1;
  while (matched < info.length && matched < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[matched]);
    bool ok =
        matched == 1 ? (byte >= info.second_min && byte <= info.second_max) : is_continuation(byte);
    if (!ok) break;
    ++matched;
  }
  return matched;
}

// Length of the run of ASCII bytes at the start of `bytes`. Bodies of hundreds of megabytes are
// mostly ASCII, so this is where a check spends its time: whole blocks are tested at once.
std::size_t ascii_run_length(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (int high = _mm_movemask_epi8(block))
      return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  LeadInfo info = lead_info(static_cast<unsigned char>(bytes[0]));
  if (info.length == 0) return 0;
  return matched_prefix(bytes, info) == info.length ? info.length : 0;
}

std::size_t invalid_sequence_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  LeadInfo info = lead_info(static_cast<unsigned char>(bytes[0]));
  if (info.length == 0) return 1;
  return matched_prefix(bytes, info);
}

char32_t decode_utf8_sequence(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  char32_t value = lead & (0xFF >> (sequence.size() + 1));
  for (std::size_t i = 1; i < sequence.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  return value;
}

std::size_t valid_prefix_length(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    i += ascii_run_length(bytes.substr(i));
    // Text that is not ASCII tends to stay so for a while: its sequences are taken one by one
    // until the next ASCII byte.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      std::size_t n = utf8_sequence_length(bytes.substr(i));
      if (n == 0) return i;
      i += n;
    }
  }
  return i;
}

bool is_valid_utf8(std::string_view bytes) {
  return valid_prefix_length(bytes) == bytes.size();
}

void append_utf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += char(code_point);
  } else if (code_point < 0x800) {
    out += char(0xC0 | (code_point >> 6));
    out += char(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += char(0xE0 | (code_point >> 12));
    out += char(0x80 | ((code_point >> 6) & 0x3F));
    out += char(0x80 | (code_point & 0x3F));
  } else {
    out += char(0xF0 | (code_point >> 18));
    out += char(0x80 | ((code_point >> 12) & 0x3F));
    out += char(0x80 | ((code_point >> 6) & 0x3F));
    out += char(0x80 | (code_point & 0x3F));
  }
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t valid = valid_prefix_length(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    out.append(kReplacementCharacter);
    bytes.remove_prefix(invalid_sequence_length(bytes));
  }
  return out;
}

std::size_t complete_prefix_length(std::string_view bytes) {
  // A sequence is at most four bytes long, so only the last three bytes can be an unfinished one.
  std::size_t start = bytes.size() > 3 ? bytes.size() - 3 : 0;
  for (std::size_t i = start; i < bytes.size(); ++i) {
    std::string_view tail = bytes.substr(i);
    LeadInfo info = lead_info(static_cast<unsigned char>(tail[0]));
    if (info.length > tail.size() && matched_prefix(tail, info) == tail.size()) return i;
  }
  return bytes.size();
}

}  // namespace quorvelin::text
