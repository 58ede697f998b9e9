/*
 * Keeps two sources of randomness per thread, so no locking is needed. Integer, boolean and
 * floating-point draws all advance one seeded generator, so after a reseed a thread's results
 * depend only on the order of its calls. UUIDs bypass that generator: their bytes come from the
 * operating system through a small per-thread buffer, and reseeding does not make them repeat.
 */
#include "mock/template/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

#include "core/uuid.h"

namespace quorvelin::templates {
namespace {

// `k` must stay within 1 to 63: a shift by 64, which k = 0 would cause, is undefined.
std::uint64_t rotate_left(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// Advances `x` in place, so successive calls with the same variable yield different words.
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t os_random_seed() {
  std::uint64_t seed = 0;
  os_random_bytes({reinterpret_cast<std::uint8_t*>(&seed), sizeof seed});
  return seed;
}

thread_local RandomGenerator generator(os_random_seed());

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) {
  // The mixing is one-to-one and the counter differs each time, so at most one word is zero. An
  // all-zero state would otherwise return zero forever.
  for (auto& word : state_) word = splitmix64(seed);
}

RandomGenerator::result_type RandomGenerator::operator()() {
  const std::uint64_t result = rotate_left(state_[1] * 5, 7) * 9;
  // Taken before state_[1] is overwritten below; the order of these steps defines the sequence.
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotate_left(state_[3], 45);
  return result;
}

RandomGenerator& thread_random() {
  return generator;
}

void seed_thread_random(std::uint64_t seed) {
  generator = RandomGenerator(seed);
}

std::int64_t random_int(std::int64_t low, std::int64_t high) {
  return std::uniform_int_distribution<std::int64_t>(low, high)(generator);
}

std::uint64_t random_unsigned(std::uint64_t low, std::uint64_t high) {
  return std::uniform_int_distribution<std::uint64_t>(low, high)(generator);
}

bool random_bool() {
  return (generator() >> 63) != 0;
}

double random_below(double low, double high) {
  // 53 random bits give a unit value in [0, 1); the product can still round up to `high`.
  const double unit = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  // With low 1 and high 2, the largest unit gives 2 - 2^-53, which rounds to 2; nextafter then
  // returns 2 - 2^-52.
  const double value = low + unit * (high - low);
  return value < high ? value : std::nextafter(high, low);
}

void os_random_bytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may deliver fewer bytes than asked, hence the running offset.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // getrandom only fails where the kernel lacks it; random_device reads the same source.
    std::random_device device;
    for (; filled < bytes.size(); ++filled) bytes[filled] = static_cast<std::uint8_t>(device());
  }
}

namespace {

// Operating-system random bytes, fetched a block at a time to spare a system call per UUID.
class OsRandomBuffer {
 public:
  void take(std::span<std::uint8_t> out) {
    // A remainder too short for the request is dropped, and `out` may hold at most 256 bytes. With
    // 16-byte UUIDs one block serves 16 of them.
    if (used_ + out.size() > sizeof block_) {
      os_random_bytes(block_);
      used_ = 0;
    }
    std::memcpy(out.data(), block_ + used_, out.size());
    // What was handed out is not kept.
    std::memset(block_ + used_, 0, out.size());
    used_ += out.size();
  }

 private:
  std::uint8_t block_[256];
  // Starts as if used up, so the first take fetches a block.
  std::size_t used_ = sizeof block_;
};

thread_local OsRandomBuffer os_random_buffer;

}  // namespace

std::string random_uuid() {
  std::array<std::uint8_t, 16> bytes;
  os_random_buffer.take(bytes);
  return uuid_v4_from(bytes);
}

}  // namespace quorvelin::templates
