/*
 * Scans a frame's JSON byte by byte and splits it into two outputs: long texts go unescaped into
 * the ready buffer, everything else gathers in the envelope, which follows when the last part is
 * done. Reading drives the scan, and all scanner state lives in members, so a string or an escape
 * may be cut anywhere by a work limit or a part boundary. A string that may turn out long is held
 * back until it either ends or outgrows the limit.
 */
#include "shell/desktop_frame_texts.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "text/utf8.h"

namespace quorvelin {
namespace {

// The object levels searched for long texts: the frame, its answer, the answer's fields.
constexpr std::size_t kDepth = 3;
// A raw literal: the backslash and the u0000 go out as written, so the envelope stays valid JSON
// and the parsed key begins with a NUL character.
constexpr std::string_view kMark = R"({"\u0000longText":)";

unsigned hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 0;
}

char unescaped(char c) {
  switch (c) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:  // '"', '\\' and '/' stand for themselves
      return c;
  }
}

}  // namespace

FrameTexts::FrameTexts(PageFrame frame)
    : parts_{std::move(frame.head), std::move(frame.body), std::move(frame.tail)} {}

// Works only when the ready bytes are used up. If that work fed nothing but the envelope or a
// held-back string, this returns 0 while finished() is still false.
std::size_t FrameTexts::read(char* buffer, std::size_t count, std::size_t work_bytes) {
  if (ready_offset_ == ready_.size()) {
    std::string().swap(ready_);
    ready_offset_ = 0;
    if (part_ < parts_.size()) work(work_bytes);
    if (part_ == parts_.size() && !trailer_written_) {
      // Built before the envelope is moved away, since it needs its size. The frame {"a":1} has 7
      // bytes and no long text, so it is served as {"a":1}, a newline and [7].
      std::string trailer = "\n[" + std::to_string(envelope_.size());
      for (std::size_t bytes : text_bytes_) trailer += "," + std::to_string(bytes);
      trailer += ']';
      if (ready_.empty())
        ready_.swap(envelope_);
      else
        ready_ += envelope_;
      std::string().swap(envelope_);
      ready_ += trailer;
      trailer_written_ = true;
    }
  }
  std::size_t n = std::min(count, ready_.size() - ready_offset_);
  std::memcpy(buffer, ready_.data() + ready_offset_, n);
  ready_offset_ += n;
  return n;
}

std::size_t FrameTexts::held() const {
  std::size_t bytes = ready_.size() - ready_offset_ + envelope_.size() + written_.size();
  for (std::size_t i = part_; i < parts_.size(); ++i)
    bytes += parts_[i].size() - (i == part_ ? offset_ : 0);
  return bytes;
}

void FrameTexts::let_go() {
  for (std::string& part : parts_) std::string().swap(part);
  // With no part left and the trailer marked as written, later reads return 0 and finished() is
  // true.
  part_ = parts_.size();
  std::string().swap(ready_);
  std::string().swap(envelope_);
  std::string().swap(written_);
  ready_offset_ = 0;
  trailer_written_ = true;
}

void FrameTexts::work(std::size_t bytes) {
  while (bytes > 0 && part_ < parts_.size()) {
    std::string& part = parts_[part_];
    std::size_t n = std::min(bytes, part.size() - offset_);
    for (std::size_t i = 0; i < n; ++i) take(part[offset_ + i]);
    offset_ += n;
    bytes -= n;
    // An empty part also passes here with n at 0, so the loop moves on without using up any of the
    // budget.
    if (offset_ == part.size()) {
      std::string().swap(part);
      ++part_;
      offset_ = 0;
    }
  }
}

void FrameTexts::take(char c) {
  switch (in_) {
    case In::json:
      break;
    case In::key_or_short:
      envelope_ += c;
      if (escaped_)
        escaped_ = false;
      else if (c == '\\')
        escaped_ = true;
      else if (c == '"')
        in_ = In::json;
      return;
    case In::candidate:
    case In::long_text:
      return take_in_text(c);
  }
  if (c == '"') {
    // Only a member's value qualifies, outside arrays and within kDepth open objects: in
    // {"a":{"b":{"c":"x"}}} three are open at "x", so it is a candidate; one object deeper it
    // would not be.
    bool candidate = member_value_ && arrays_ == 0 && containers_.size() <= kDepth;
    in_ = candidate ? In::candidate : In::key_or_short;
    // A candidate's opening quote is held back, because a marker object may take the whole
    // string's place; end_of_string writes both quotes if it stays short.
    if (!candidate) envelope_ += c;
    escaped_ = false;
    member_value_ = false;
    return;
  }
  envelope_ += c;
  switch (c) {
    case '{':
    case '[':
      containers_.push_back(c);
      arrays_ += c == '[';
      member_value_ = false;
      return;
    case '}':
    case ']':
      if (!containers_.empty()) {
        arrays_ -= containers_.back() == '[';
        containers_.pop_back();
      }
      member_value_ = false;
      return;
    case ':':
      member_value_ = true;
      return;
    case ' ':
    case '\t':
    case '\n':
    case '\r':
      // Whitespace leaves member_value_ set, so a string after a colon and a space still counts as
      // a value.
      return;
    default:
      member_value_ = false;
  }
}

void FrameTexts::take_in_text(char c) {
  // A candidate is still as written, so one flag tells an escaped quote; a long text is tracked by
  // the unescaper's own state instead.
  bool closing = c == '"' && (in_ == In::candidate ? !escaped_ : !backslash_ && hex_digits_ < 0);
  if (closing) return end_of_string();
  if (in_ == In::long_text) return unescape(c);
  written_ += c;
  escaped_ = !escaped_ && c == '\\';
  if (written_.size() <= PageFrame::kPieceBytes) return;
  // Long: from here on it goes out unescaped.
  in_ = In::long_text;
  text_bytes_.push_back(0);
  std::string written;
  written.swap(written_);
  // Replaying the held bytes also brings the unescaper to the right state: if they end in the
  // middle of an escape, the next byte carries on from there.
  for (char w : written) unescape(w);
}

void FrameTexts::end_of_string() {
  if (in_ == In::candidate) {
    envelope_ += '"';
    envelope_ += written_;
    envelope_ += '"';
    std::string().swap(written_);
  } else {
    // A high surrogate at the very end has no partner to wait for, and must go out before the next
    // text begins its own count.
    if (high_surrogate_ != 0) put_code_point(std::exchange(high_surrogate_, 0));
    envelope_ += kMark;
    envelope_ += std::to_string(text_bytes_.size() - 1);
    envelope_ += '}';
  }
  in_ = In::json;
}

void FrameTexts::unescape(char c) {
  if (hex_digits_ >= 0) {
    hex_ = hex_ * 16 + hex_value(c);
    if (++hex_digits_ < 4) return;
    hex_digits_ = -1;
    unsigned code = hex_;
    if (high_surrogate_ != 0) {
      unsigned high = std::exchange(high_surrogate_, 0);
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (code >= 0xDC00 && code <= 0xDFFF)
        return put_code_point(0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
      put_code_point(high);
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      high_surrogate_ = code;
      return;
    }
    return put_code_point(code);
  }
  if (backslash_) {
    backslash_ = false;
    if (c == 'u') {
      // A waiting high surrogate is kept here, since only the four digits to come can show whether
      // its partner follows.
      hex_digits_ = 0;
      hex_ = 0;
      return;
    }
    if (high_surrogate_ != 0) put_code_point(std::exchange(high_surrogate_, 0));
    return out(unescaped(c));
  }
  if (c == '\\') {
    backslash_ = true;
    return;
  }
  if (high_surrogate_ != 0) put_code_point(std::exchange(high_surrogate_, 0));
  out(c);
}

// UTF-8; a surrogate without its pair gets the three bytes it would have, which the page's
// decoder takes for a replacement character, as it takes any other byte that is no UTF-8.
void FrameTexts::put_code_point(unsigned code) {
  const std::size_t before = ready_.size();
  text::append_utf8(code, ready_);
  // Counts bytes, not characters, because the trailer's lengths are what divides the served bytes
  // into texts.
  text_bytes_.back() += ready_.size() - before;
}

void FrameTexts::out(char c) {
  ready_ += c;
  ++text_bytes_.back();
}

}  // namespace quorvelin
