#pragma once
// The "ws-event" stream: kinds and their data.

#include <string>
#include <string_view>

#include "core/emit_event.h"

namespace quorvelin::websocket {

namespace kind {
inline constexpr std::string_view kOpen = "open";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kBinary = "binary";
inline constexpr std::string_view kSent = "sent";
inline constexpr std::string_view kError = "error";
inline constexpr std::string_view kClose = "close";
}  // namespace kind

// Emits to every listener, never dropped; a failed delivery is ignored. False: the pages are
// behind, and `resume` runs once they have caught up (core/emit_event.h).
bool emit_ws_event(const EmitPacedEvent& emit, const std::string& connection_id,
                   std::string_view kind, std::string data, const ResumeProducer& resume = {});

}  // namespace quorvelin::websocket
