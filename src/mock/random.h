#pragma once
// The mock runtime's pseudo-random draws (chaos, jitter, random responses). Shared by every
// server so that a test can fix the sequence with one seed.

#include <cstdint>

namespace quorvelin::mock {

// Uniform in [0, 100).
double draw_percentage();
// Uniform in [low, high], both included.
std::uint64_t draw_integer(std::uint64_t low, std::uint64_t high);

// Restarts the sequence from `seed` (tests).
void seed_random(std::uint64_t seed);

}  // namespace quorvelin::mock
