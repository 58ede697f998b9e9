#pragma once
// `quorvelin --serve`: the pages' carrier for browsers and machines without a desktop. Listens on
// 127.0.0.1, serves the embedded interface and carries the bridge's frames over a WebSocket at
// /ipc that only a page holding the printed secret may use.

#include <cstdint>
#include <optional>

#include "core/expected.h"
#include "shell/shell.h"

namespace quorvelin {

// Prints "Quorvelin is serving on http://127.0.0.1:PORT/#token=SECRET" and serves until a stop
// signal arrives or the page closes the window. `port` absent: an ephemeral port.
Expected<void> run_browser_carrier(Shell& shell, std::optional<std::uint16_t> port);

}  // namespace quorvelin
