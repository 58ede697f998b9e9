/*
 * Serves draws from one process-wide 64-bit Mersenne Twister behind a mutex, so threads take turns
 * and one seed restarts the sequence for all callers.
 */
#include "mock/random.h"

#include <mutex>
#include <random>

namespace quorvelin::mock {

namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

Generator& generator() {
  static Generator instance;
  return instance;
}

}  // namespace

double draw_percentage() {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  return std::uniform_real_distribution<double>(0.0, 100.0)(g.engine);
}

// Needs low <= high; the behaviour of the standard distribution is undefined otherwise.
std::uint64_t draw_integer(std::uint64_t low, std::uint64_t high) {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  return std::uniform_int_distribution<std::uint64_t>(low, high)(g.engine);
}

void seed_random(std::uint64_t seed) {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

}  // namespace quorvelin::mock
