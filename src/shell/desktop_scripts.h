#pragma once
// How a batch of frames reaches the window's page: steps taken one after another, each once the
// page has done the one before. Short frames go together in scripts of at most
// PageFrame::kPieceBytes of frame text:
//   window.__quorvelinReceive(text)          a whole frame
// A longer frame goes in no script (the page would parse it as script source first, and could
// take it only in pieces, one round trip each): the page fetches its text from an address of
// the window's own scheme that serves it once, and parses it away from its thread:
//   window.__quorvelinFetchFrame(address)    a frame to fetch; the script's value is whether the
//                                            page took it

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/frames.h"

namespace quorvelin {

class DesktopScripts {
 public:
  explicit DesktopScripts(std::vector<PageFrame> frames) : frames_(std::move(frames)) {}

  // A script of short frames, or one long frame to hand over by address; none once the whole
  // batch is out. A frame is let go as soon as it is handed out.
  using Step = std::variant<std::string, PageFrame>;
  std::optional<Step> next();

 private:
  std::vector<PageFrame> frames_;
  std::size_t frame_ = 0;  // the frame the next step starts with
};

// The script that tells the page to fetch a long frame from `address`.
std::string fetch_frame_script(std::string_view address);

}  // namespace quorvelin
