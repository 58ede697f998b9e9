#include "core/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvelin {
namespace {

TEST(PoisonableMutex, AHolderThatFailsLeavesTheValueUnusable) {
  PoisonableMutex<int> guarded(1);
  {
    auto guard = guarded.lock();
    ASSERT_TRUE(guard);
    **guard = 2;
  }
  EXPECT_EQ(**guarded.lock(), 2);

  EXPECT_THROW(
      {
        auto guard = guarded.lock();
        **guard = 3;
        throw std::runtime_error("fails inside");
      },
      std::runtime_error);
  EXPECT_FALSE(guarded.lock().has_value());
}

TEST(PoisonableMutex, LockingWhileAnotherExceptionIsInFlightIsNotAFailureInside) {
  PoisonableMutex<int> guarded(0);
  try {
    throw std::runtime_error("outer");
  } catch (const std::exception&) {
    auto guard = guarded.lock();
    ASSERT_TRUE(guard);
  }
  EXPECT_TRUE(guarded.lock().has_value());
}

}  // namespace
}  // namespace quorvelin
