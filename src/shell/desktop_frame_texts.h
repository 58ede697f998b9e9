#pragma once
// The form a long frame is served in to the window's page: its long texts (an answer's body of
// megabytes, say) apart from the rest, unescaped, so that the page decodes them once and parses
// as JSON only what is left. The web view hands a custom scheme's response over in small reads,
// so the layout is made as it is read, a bounded amount of the frame at a time:
//
//   text 0 | text 1 | ... | envelope | "\n" | [envelope bytes, text 0 bytes, text 1 bytes, ...]
//
// Each text is the UTF-8 of a string member value, longer than PageFrame::kPieceBytes as
// written, of an object reached from the frame through objects alone, at most three levels in
// (the frame, its answer, the answer's fields). The envelope is the frame's JSON with each such
// string replaced by {"\u0000longText":N}, N counting the texts from 0. A frame without long
// texts is served as itself followed by its trailer.

#include <cstddef>
#include <string>
#include <vector>

#include "shell/frames.h"

namespace quorvelin {

class FrameTexts {
 public:
  explicit FrameTexts(PageFrame frame);

  // Copies up to `count` bytes of the layout into `buffer`, working through at most about
  // `work_bytes` of the frame when nothing is ready: 0 then means "call again", not the end.
  std::size_t read(char* buffer, std::size_t count, std::size_t work_bytes);
  bool finished() const { return trailer_written_ && ready_offset_ == ready_.size(); }

  // Bytes held: what of the frame is not yet worked through, and what is made but not read.
  std::size_t held() const;
  // Lets go of everything (the page stopped reading).
  void let_go();

 private:
  void work(std::size_t bytes);
  void take(char c);
  void take_in_text(char c);
  void end_of_string();
  void unescape(char c);
  void put_code_point(unsigned code);
  void out(char c);

  std::vector<std::string> parts_;
  std::size_t part_ = 0;
  std::size_t offset_ = 0;

  std::string ready_;  // made, not yet read
  std::size_t ready_offset_ = 0;
  std::string envelope_;
  std::vector<std::size_t> text_bytes_;
  bool trailer_written_ = false;

  // Where the scan stands outside strings.
  std::vector<char> containers_;  // '{' or '['
  std::size_t arrays_ = 0;        // '[' among them
  bool member_value_ = false;     // the last token was ':'
  // Inside a string.
  enum class In { json, key_or_short, candidate, long_text } in_ = In::json;
  bool escaped_ = false;  // the last byte was a backslash (as written)
  std::string written_;   // a candidate's text as written, while it may still be short
  // Unescaping a long text.
  int hex_digits_ = -1;  // -1: not in \u; else digits read
  unsigned hex_ = 0;
  unsigned high_surrogate_ = 0;
  bool backslash_ = false;
};

}  // namespace quorvelin
