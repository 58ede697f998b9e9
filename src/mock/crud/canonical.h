#pragma once
// JSON texts in the one form the store keeps: compact, as the system's writer writes a parsed
// value (object members once each, in ascending byte order of their names, the last of a repeated
// name kept; the writer's number form and escapes). Read without building a document, so that a
// large body or seed costs little more than its text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mock/crud/item_text.h"

namespace quorvelin::mock {

// The canonical text of one JSON document; nothing when it is not JSON (or nested too deep).
std::optional<std::string> canonical_text(std::string_view json);

// The canonical texts of the elements of a JSON array; nothing when the text is no array.
std::optional<std::vector<ItemText>> canonical_elements(std::string_view json);

}  // namespace quorvelin::mock
