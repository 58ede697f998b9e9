#pragma once
// Randomness for templates: a generator per thread, seeded from the operating system, and random
// bytes straight from the operating system for UUIDs.

#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace quorvelin::templates {

// xoshiro256**: small, fast, and good enough for fake data (not for secrets).
class RandomGenerator {
 public:
  using result_type = std::uint64_t;
  explicit RandomGenerator(std::uint64_t seed);
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
  result_type operator()();

 private:
  std::uint64_t state_[4];
};

// The running thread's generator, seeded from the operating system on first use.
RandomGenerator& thread_random();

// Replaces the running thread's generator with one from `seed`, so tests can repeat draws.
void seed_thread_random(std::uint64_t seed);

// Uniform draws; both bounds included, `low` must not exceed `high`.
std::int64_t random_int(std::int64_t low, std::int64_t high);
std::uint64_t random_unsigned(std::uint64_t low, std::uint64_t high);
bool random_bool();

// Uniform in [low, high): `high` itself is never returned. Needs low < high and a finite width.
double random_below(double low, double high);

// Fills `bytes` from the operating system's random source.
void os_random_bytes(std::span<std::uint8_t> bytes);

// A version-4 UUID from 16 bytes of the operating system: lower-case, 8-4-4-4-12.
std::string random_uuid();

}  // namespace quorvelin::templates
