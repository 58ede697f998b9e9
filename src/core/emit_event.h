#pragma once
// How a service sends an event to the pages without knowing the shell: a name and a JSON payload,
// callable from any thread.
// - `EmitEvent`: observations of other traffic, which must never slow it; a page that is behind
//   loses them (it is told how many).
// - `EmitPacedEvent`: events of the user's own connections, which have no other copy and are
//   never dropped. False: the pages are behind; the sink has kept `resume` and calls it once,
//   from any thread, when they have caught up. Until then the producer reads nothing more from
//   its server, so that TCP slows the server instead.

#include <functional>
#include <string>
#include <string_view>

namespace quorvelin {

using EmitEvent = std::function<void(std::string_view event, const std::string& payload_json)>;

using ResumeProducer = std::function<void()>;
using EmitPacedEvent = std::function<bool(std::string_view event, const std::string& payload_json,
                                          const ResumeProducer& resume)>;

}  // namespace quorvelin
