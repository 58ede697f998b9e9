#pragma once
// The process's memory.

#include <cstddef>

namespace quorvelin::platform {

// Bytes of this process that are resident in memory; 0 where the system does not tell.
std::size_t resident_memory_bytes();

}  // namespace quorvelin::platform
