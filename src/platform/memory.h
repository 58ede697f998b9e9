#pragma once
// The process's memory: what is resident, how the allocator keeps what is freed, and handing
// back what it keeps after large frees.

#include <cstddef>
#include <string>

namespace quorvelin::platform {

// Bytes of this process that are resident in memory; 0 where the system does not tell.
std::size_t resident_memory_bytes();

// Fixes when glibc hands freed memory back. As it comes, it raises both of its thresholds after
// each large block it frees, to that block's size and twice it (up to 32 and 64 MiB): from then
// on blocks of up to 32 MiB come from the arenas and every thread's arena keeps up to 64 MiB of
// freed memory at its end, which nothing hands back (malloc_trim gives back the free chunks of
// every arena but the end of the main arena only). Fixed: a block of 4 MiB or more is mapped on
// its own and given back when it is freed, and an arena's free end beyond 4 MiB goes back as it
// grows. What a request takes and frees beyond that comes into memory anew for the next one
// (work that repeats, such as a CRUD list's, keeps its memory instead). The program calls it
// first thing, before any thread starts; so do the benchmarks that stand for it.
void tune_allocator();

// Hands the free memory the allocator still holds back to the system: the free chunks of every
// arena and the main arena's end. It walks every arena: call it after freeing megabytes, not
// after each small free.
void release_free_memory();

// Makes room for `text` to hold `size` bytes. Room of many megabytes is taken in whole huge
// pages where the system offers them: filling it page by page costs more in faults than in
// copying. Up to a huge page more is reserved than asked; only what is filled is resident.
void reserve_large(std::string& text, std::size_t size);

// While one stands, a free that joins the free end of its arena hands that end back at once,
// whatever its size; when the last one goes, release_free_memory() runs. For megabytes freed at
// once (a large CRUD collection that goes): glibc keeps the items freed after one worker built
// them at the end of that worker's arena, so a collection built again by another would
// otherwise stay resident twice. Other threads that free meanwhile give back more than usual.
class ReleasingFrees {
 public:
  ReleasingFrees();
  ReleasingFrees(const ReleasingFrees&) = delete;
  ReleasingFrees& operator=(const ReleasingFrees&) = delete;
  ~ReleasingFrees();
};

}  // namespace quorvelin::platform
