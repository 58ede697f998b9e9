#pragma once
// The scripts that hand a batch of frames to the window's page, evaluated one after another, each
// once the page has run the one before. No script carries more than PageFrame::kPieceBytes of
// frame text, so none holds the page for long: short frames go together, and a longer one goes
// in pieces, cut between characters, that the page joins:
//   window.__quorvelinReceive(text)         a whole frame
//   window.__quorvelinReceive(piece, true)  a piece; the next call without `true` ends the frame

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/frames.h"

namespace quorvelin {

class DesktopScripts {
 public:
  explicit DesktopScripts(std::vector<PageFrame> frames) : frames_(std::move(frames)) {}

  // The next script, or none once the whole batch is out. A frame is let go as soon as its last
  // piece is in a script.
  std::optional<std::string> next();

 private:
  std::vector<PageFrame> frames_;
  std::size_t frame_ = 0;   // the frame the next script starts with
  std::size_t offset_ = 0;  // where in that frame, when it goes in pieces
};

}  // namespace quorvelin
