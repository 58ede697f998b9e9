#pragma once
// How a service sends an event to the pages without knowing the shell: a name and a JSON payload,
// callable from any thread. A failed delivery is dropped.

#include <functional>
#include <string>
#include <string_view>

namespace quorvelin {

using EmitEvent = std::function<void(std::string_view event, const std::string& payload_json)>;

}  // namespace quorvelin
