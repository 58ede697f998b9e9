#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvelin::platform {

namespace {

constexpr int kMmapThreshold = 4 << 20;
// An arena keeps at its free end what one block below the mapping threshold takes: a text of a
// megabyte or so made again on the same thread (an answer read from a file, say) is then written
// in memory that is already in. Given back and taken anew, each of its pages is faulted in
// again, which costs far more than filling it.
constexpr int kTrimThreshold = kMmapThreshold;

std::mutex releasing_mutex;
int releasing = 0;  // ReleasingFrees standing

void set_trim_threshold([[maybe_unused]] int bytes) {
#if defined(__GLIBC__)
  // Setting either one stops glibc from moving both: both are set.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, bytes);
#endif
}

}  // namespace

std::size_t resident_memory_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long total_pages = 0, resident_pages = 0;
  const bool read = std::fscanf(statm, "%lu %lu", &total_pages, &resident_pages) == 2;
  std::fclose(statm);
  return read ? resident_pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void tune_allocator() {
  std::lock_guard lock(releasing_mutex);
  if (releasing == 0) set_trim_threshold(kTrimThreshold);
}

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void reserve_large(std::string& text, std::size_t size) {
  if (text.capacity() >= size) return;
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  // Below the allocator's mapping threshold the room comes from an arena, which keeps what it
  // was given before: memory already in use costs nothing to fault in again.
  if (size < static_cast<std::size_t>(kMmapThreshold)) return text.reserve(size);
  // A block mapped on its own comes fresh from the system: in whole huge pages, since a mapping
  // whose length is a multiple of a huge page starts on a huge-page boundary, and then every page
  // of the block can be one. The allocator's few bytes of bookkeeping share its first page.
  constexpr std::size_t kBookkeeping = 32;
  const std::size_t pages = (size + kBookkeeping + kHugePage - 1) / kHugePage;
  text.reserve(pages * kHugePage - kBookkeeping);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto data = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t block_begin = data & ~(page - 1);
  const std::uintptr_t block_end = (data + text.capacity() + 1 + page - 1) & ~(page - 1);
  const std::uintptr_t first = (block_begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = block_end & ~(kHugePage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

ReleasingFrees::ReleasingFrees() {
  std::lock_guard lock(releasing_mutex);
  if (releasing++ == 0) set_trim_threshold(0);
}

ReleasingFrees::~ReleasingFrees() {
  {
    std::lock_guard lock(releasing_mutex);
    if (--releasing == 0) set_trim_threshold(kTrimThreshold);
  }
  release_free_memory();
}

}  // namespace quorvelin::platform
