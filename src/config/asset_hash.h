#pragma once
// The hash behind the embedded assets' perfect-hash table. The build's asset packer and the
// lookup at run time must agree on it, so it lives in one place.

#include <cstdint>
#include <string_view>

namespace quorvelin::config {

// FNV-1a, started from a seed the packer chooses so that no two paths share a slot.
constexpr std::uint32_t asset_path_hash(std::string_view path, std::uint32_t seed) {
  std::uint32_t hash = 2166136261u ^ seed;
  for (char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash ^ (hash >> 15);
}

}  // namespace quorvelin::config
