#pragma once
// The request-body bytes one mock server holds at once, across all its connections.

#include <cstdint>

#include "core/byte_budget.h"

namespace quorvelin::mock {

inline constexpr std::uint64_t kServerBodyBudget = std::uint64_t{1} << 30;

class BodyBudget : public ByteBudget {
 public:
  explicit BodyBudget(std::uint64_t limit = kServerBodyBudget) : ByteBudget(limit) {}
};

}  // namespace quorvelin::mock
