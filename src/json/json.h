#pragma once
// The JSON layer every subsystem uses: nlohmann's value type (objects keep their members in
// ascending byte order of the names) and reading of outside JSON with a depth limit.

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/expected.h"

namespace quorvelin {

using Json = nlohmann::json;

namespace json {

inline constexpr int kMaxDepth = 128;

// Parses one JSON text. Refuses texts nested deeper than kMaxDepth instead of recursing into
// them, and never throws.
Expected<Json> parse(std::string_view text);

}  // namespace json
}  // namespace quorvelin
