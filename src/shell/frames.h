#pragma once
// The bridge's frames, page ↔ back end, as JSON texts:
//   call    {"id":N,"cmd":"name","args":{...}}
//   answer  {"id":N,"ok":<json>} or {"id":N,"err":<json>}
//   event   {"event":"name","id":L,"payload":<json>}
//   channel {"channel":C,"index":I,"message":<json>}, ended by {"channel":C,"index":I,"end":true}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/expected.h"
#include "json/json.h"

namespace quorvelin {

// One frame for the page, in parts: an answer's value stays where the command left it, with the
// frame's head and tail around it, so a large answer is never copied to be framed.
struct PageFrame {
  // A frame longer than this reaches the page in pieces of at most this many bytes, over either
  // carrier: each piece is progress (a page that reads a large answer slowly is still reading),
  // and no single piece holds the page for long.
  static constexpr std::size_t kPieceBytes = 1024 * 1024;

  PageFrame() = default;
  PageFrame(std::string text) : head(std::move(text)) {}
  PageFrame(const char* text) : head(text) {}
  PageFrame(std::string head, std::string body, std::string tail)
      : head(std::move(head)), body(std::move(body)), tail(std::move(tail)) {}

  std::size_t size() const { return head.size() + body.size() + tail.size(); }
  // The whole text, for a writer that needs it in one piece.
  std::string text() const { return head + body + tail; }

  std::string head;
  std::string body;
  std::string tail;
};

}  // namespace quorvelin

namespace quorvelin::frames {

struct Call {
  std::optional<Json> id;  // absent: the caller wants no answer
  std::string command;
  Json args;  // normally an object; an empty one when the frame has none
};

// Fails with a short reason when the text is no call frame.
Expected<Call> parse_call(std::string_view text);

// The id (a whole number or a text) of a frame that is no call, when its top-level object shows
// one before any fault, so that the caller can be answered also when the frame is not JSON or is
// nested too deeply.
std::optional<Json> readable_id(std::string_view text);

// `value_json` is the JSON text of the result or of the rejection; it becomes the frame's body.
PageFrame answer(const Json& id, bool ok, std::string value_json);
// A long payload stays where it lies, as the frame's body; a short one is one text with the rest.
PageFrame event(std::string_view name, std::uint64_t listener, std::string payload_json);
std::string channel_message(std::int64_t channel, std::uint64_t index,
                            std::string_view message_json);
std::string channel_end(std::int64_t channel, std::uint64_t index);

}  // namespace quorvelin::frames
