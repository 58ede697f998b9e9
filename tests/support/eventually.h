#pragma once
// Waiting in a test for something another thread or process brings about.

#include <chrono>
#include <functional>
#include <thread>

namespace quorvelin::testing {

// Whether `condition` holds within `patience`, asked every 10 ms.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds patience = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace quorvelin::testing
