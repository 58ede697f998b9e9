#pragma once
// The process's memory: what is resident, and handing back what the allocator keeps after large
// frees.

#include <cstddef>
#include <string>

namespace quorvelin::platform {

// Bytes of this process that are resident in memory; 0 where the system does not tell.
std::size_t resident_memory_bytes();

// Hands the free memory the allocator still holds back to the system. glibc keeps freed pages in
// the arena of the thread that allocated them, so a large collection freed after one worker built
// it and built again by another would otherwise stay resident twice. It walks every arena: call
// it after freeing megabytes, not after each small free.
void release_free_memory();

// Makes room for `text` to hold `size` bytes. Room for many megabytes is taken in huge pages
// where the system offers them: filling it page by page costs more in faults than in copying.
void reserve_large(std::string& text, std::size_t size);

}  // namespace quorvelin::platform
