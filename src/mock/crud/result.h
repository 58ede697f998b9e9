#pragma once
// The outcome of one CRUD operation, before it becomes a reply.

#include <cstdint>
#include <string>

#include "json/json.h"
#include "mock/reply.h"

namespace quorvelin::mock {

struct CrudResult {
  std::uint16_t status = 200;
  HeaderList headers;
  Json body;  // null: no body
};

inline CrudResult crud_error(std::uint16_t status, std::string message) {
  return CrudResult{status, {}, Json{{"error", std::move(message)}}};
}

}  // namespace quorvelin::mock
