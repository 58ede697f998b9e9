#include "shell/desktop_scripts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "json/writer.h"

namespace quorvelin {
namespace {

constexpr std::string_view kOpen = "(receive => { if (receive) {";
constexpr std::string_view kClose = "} })(window.__quorvelinReceive)";

std::array<std::string_view, 3> parts_of(const PageFrame& frame) {
  return {frame.head, frame.body, frame.tail};
}

unsigned char byte_at(const PageFrame& frame, std::size_t at) {
  for (std::string_view part : parts_of(frame)) {
    if (at < part.size()) return static_cast<unsigned char>(part[at]);
    at -= part.size();
  }
  return 0;
}

// The end of the piece that starts at `from`: at most kPieceBytes on, never inside a character
// (each piece becomes a string of its own in the page).
std::size_t piece_end(const PageFrame& frame, std::size_t from) {
  std::size_t end = std::min(frame.size(), from + PageFrame::kPieceBytes);
  while (end < frame.size() && end > from + 1 && (byte_at(frame, end) & 0xC0) == 0x80) --end;
  return end;
}

// Bytes [from, to) of the frame as a JavaScript string literal: JSON's form, plus the two line
// separators JSON allows raw but older script parsers do not.
void append_literal(std::string& out, const PageFrame& frame, std::size_t from, std::size_t to) {
  const std::size_t start = out.size();
  out.push_back('"');
  std::size_t part_start = 0;
  for (std::string_view part : parts_of(frame)) {
    const std::size_t part_end = part_start + part.size();
    if (from < part_end && to > part_start) {
      const std::size_t begin = std::max(from, part_start) - part_start;
      json::append_string_contents(out,
                                   part.substr(begin, std::min(to, part_end) - part_start - begin));
    }
    part_start = part_end;
  }
  out.push_back('"');
  constexpr std::string_view kSeparatorLead = "\xE2\x80";
  std::size_t at = out.find(kSeparatorLead, start);
  if (at == std::string::npos) return;
  // Rare: what follows the first lead is written again, each separator as its escape.
  std::string rest = out.substr(at);
  out.resize(at);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest.compare(i, 3, "\xE2\x80\xA8") == 0 || rest.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += rest[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += rest[i];
    }
  }
}

}  // namespace

std::optional<std::string> DesktopScripts::next() {
  if (frame_ == frames_.size()) return std::nullopt;
  std::string script(kOpen);
  PageFrame& first = frames_[frame_];
  if (offset_ > 0 || first.size() > PageFrame::kPieceBytes) {
    const std::size_t end = piece_end(first, offset_);
    const bool last = end == first.size();
    script.reserve(script.size() + (end - offset_) * 11 / 10 + 64);
    script += "receive(";
    append_literal(script, first, offset_, end);
    script += last ? ");" : ", true);";
    offset_ = end;
    if (last) {
      first = {};
      offset_ = 0;
      ++frame_;
    }
  } else {
    std::size_t taken = 0;
    while (frame_ < frames_.size() && frames_[frame_].size() <= PageFrame::kPieceBytes &&
           (taken == 0 || taken + frames_[frame_].size() <= PageFrame::kPieceBytes)) {
      PageFrame& frame = frames_[frame_++];
      taken += frame.size();
      script += "receive(";
      append_literal(script, frame, 0, frame.size());
      script += ");";
      frame = {};
    }
  }
  script += kClose;
  return script;
}

}  // namespace quorvelin
