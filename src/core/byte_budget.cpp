#include "core/byte_budget.h"

#include <utility>

namespace quorvelin {

ByteBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::move(other.budget_)), held_(std::exchange(other.held_, 0)) {}

ByteBudget::Reservation& ByteBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    if (budget_) hold(0);
    budget_ = std::move(other.budget_);
    held_ = std::exchange(other.held_, 0);
  }
  return *this;
}

ByteBudget::Reservation::~Reservation() {
  if (budget_) hold(0);
}

bool ByteBudget::Reservation::hold(std::uint64_t bytes) {
  if (!budget_) return false;
  std::atomic<std::uint64_t>& total = budget_->held_;
  std::uint64_t current = total.load();
  for (;;) {
    const std::uint64_t others = current - held_;
    if (bytes > budget_->limit_ - others) return false;
    if (total.compare_exchange_weak(current, others + bytes)) break;
  }
  held_ = bytes;
  return true;
}

}  // namespace quorvelin
