/*
 * Turns a batch of frames into steps in their original order, packing neighbouring short frames
 * into one script and handing a long frame out by itself. Frame text enters a script only as an
 * escaped string literal.
 */
#include "shell/desktop_scripts.h"

#include <array>
#include <string_view>

#include "json/writer.h"

namespace quorvelin {
namespace {

constexpr std::string_view kOpen = "(receive => { if (receive) {";
constexpr std::string_view kClose = "} })(window.__quorvelinReceive)";

// The views point into the frame's own strings, so they must be used before next() clears the
// frame.
std::array<std::string_view, 3> parts_of(const PageFrame& frame) {
  return {frame.head, frame.body, frame.tail};
}

// Texts as one JavaScript string literal: JSON's form, plus the two line separators JSON allows
// raw but older script parsers do not.
template <typename Parts>
void append_literal(std::string& out, const Parts& parts) {
  const std::size_t start = out.size();
  out.push_back('"');
  for (std::string_view part : parts) json::append_string_contents(out, part);
  out.push_back('"');
  constexpr std::string_view kSeparatorLead = "\xE2\x80";
  // The search begins at this literal, as earlier ones in the script are done. The lead also
  // starts other characters, such as the dash E2 80 94, which are copied unchanged.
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

std::optional<DesktopScripts::Step> DesktopScripts::next() {
  if (frame_ == frames_.size()) return std::nullopt;
  if (frames_[frame_].size() > PageFrame::kPieceBytes)
    return Step(std::in_place_type<PageFrame>, std::move(frames_[frame_++]));
  std::string script(kOpen);
  std::size_t taken = 0;
  // A long frame ends the script, which keeps the order. If the limit were 100, frames of 60, 30
  // and 20 bytes would give one script with the first two and another with the third. Sizes are
  // counted before escaping.
  while (frame_ < frames_.size() && frames_[frame_].size() <= PageFrame::kPieceBytes &&
         (taken == 0 || taken + frames_[frame_].size() <= PageFrame::kPieceBytes)) {
    PageFrame& frame = frames_[frame_++];
    taken += frame.size();
    script += "receive(";
    append_literal(script, parts_of(frame));
    script += ");";
    frame = {};
  }
  script += kClose;
  return Step(std::in_place_type<std::string>, std::move(script));
}

std::string fetch_frame_script(std::string_view address) {
  // The comma expression yields true as soon as the page's function has been called, without
  // waiting for the frame to arrive.
  std::string script = "(fetch => fetch ? (fetch(";
  append_literal(script, std::array{address});
  script += "), true) : false)(window.__quorvelinFetchFrame)";
  return script;
}

}  // namespace quorvelin
