#pragma once
// The outcome of one CRUD operation, before it becomes a reply.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "json/json.h"
#include "json/writer.h"
#include "mock/crud/item_text.h"
#include "mock/reply.h"

namespace quorvelin::mock {

struct CrudResult {
  std::uint16_t status = 200;
  HeaderList headers;
  // No body, one value, or an array of values: shared texts, written out once the store is
  // unlocked.
  std::variant<std::monostate, ItemText, std::vector<ItemText>> body;
};

inline CrudResult crud_error(std::uint16_t status, std::string message) {
  return CrudResult{status, {}, ItemText(json::to_text(Json{{"error", std::move(message)}}))};
}

}  // namespace quorvelin::mock
