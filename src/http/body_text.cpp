/*
 * Turns body bytes into valid UTF-8 however the pieces are split. The encoding is settled once,
 * from the first bytes, and stays fixed afterwards. Bytes that cannot be decoded yet wait in
 * pending_, in front of whatever feed() brings next. finish() runs the same decoding with last
 * set, which stops the waiting and replaces an incomplete remainder.
 */
#include "http/body_text.h"

#include "text/utf8.h"

namespace quorvelin::http {
namespace {

// Decodes whole UTF-16 units from the front of `bytes`; returns how many bytes were used. A unit
// pair cut at the end is left for later unless `last`.
std::size_t decode_utf16(std::string_view bytes, bool little_endian, bool last, std::string& out) {
  auto unit_at = [&](std::size_t i) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
  };
  std::size_t i = 0;
  while (i + 2 <= bytes.size()) {
    char16_t unit = unit_at(i);
    // A high surrogate needs the unit after it: 0xD83D with 0xDE00 gives 0x10000 + 0xF400 + 0x200
    // = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 4 > bytes.size()) {
        if (!last) return i;
        out += text::kReplacementCharacter;
        i += 2;
        continue;
      }
      char16_t low = unit_at(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        text::append_utf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00), out);
        i += 4;
      } else {
        // Just the unpaired high unit is consumed; the unit after it is decoded by itself in the
        // next round.
        out += text::kReplacementCharacter;
        i += 2;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += text::kReplacementCharacter;
      i += 2;
    } else {
      text::append_utf8(unit, out);
      i += 2;
    }
  }
  // At the end of the input a single odd byte can remain, half of a unit, and it counts as used.
  if (last && i < bytes.size()) {
    out += text::kReplacementCharacter;
    return bytes.size();
  }
  return i;
}

// Valid text is copied as it is, without the repair's character-by-character rebuild.
std::string valid_utf8(std::string_view bytes) {
  return text::is_valid_utf8(bytes) ? std::string(bytes) : text::to_valid_utf8(bytes);
}

// True for empty input as well, so a decoder that has seen no bytes keeps its encoding open.
bool could_still_be_a_mark(std::string_view bytes) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  return bytes.size() < 3 && kUtf8Mark.substr(0, bytes.size()) == bytes;
}

}  // namespace

std::string BodyTextDecoder::decode_available(bool last) {
  if (encoding_ == Encoding::Unknown) {
    std::string_view start = pending_;
    if (start.starts_with("\xEF\xBB\xBF")) {
      encoding_ = Encoding::Utf8;
      pending_.erase(0, 3);
    } else if (start.starts_with("\xFF\xFE")) {
      encoding_ = Encoding::Utf16Le;
      pending_.erase(0, 2);
    } else if (start.starts_with("\xFE\xFF")) {
      encoding_ = Encoding::Utf16Be;
      pending_.erase(0, 2);
    } else if (!last && (could_still_be_a_mark(start) || start == "\xFF" || start == "\xFE")) {
      // Nothing is consumed: a first piece of just 0xEF stays in pending_ until later bytes
      // complete the mark or rule it out.
      return {};
    } else {
      encoding_ = Encoding::Utf8;
    }
  }
  std::string out;
  std::size_t used;
  if (encoding_ == Encoding::Utf8) {
    // At the end everything is taken, so valid_utf8() repairs an incomplete tail instead of
    // leaving it behind.
    used = last ? pending_.size() : text::complete_prefix_length(pending_);
    out = valid_utf8(std::string_view(pending_).substr(0, used));
  } else {
    used = decode_utf16(pending_, encoding_ == Encoding::Utf16Le, last, out);
  }
  pending_.erase(0, used);
  return out;
}

std::string BodyTextDecoder::feed(std::string_view bytes) {
  // Requires pending_ to be empty, since held bytes come before the new ones and may be the start
  // of their first character.
  if (encoding_ == Encoding::Utf8 && pending_.empty()) {
    // The common case, without a detour through pending_.
    std::size_t used = text::complete_prefix_length(bytes);
    pending_.assign(bytes.substr(used));
    return valid_utf8(bytes.substr(0, used));
  }
  pending_.append(bytes);
  return decode_available(false);
}

std::string BodyTextDecoder::finish() {
  return decode_available(true);
}

}  // namespace quorvelin::http
