#pragma once
// The built interface, compiled into the program: every file stored Brotli-compressed under its
// path (without the leading "/"), found through a perfect-hash table made at build time.

#include <cstddef>
#include <span>
#include <string_view>

namespace quorvelin::config {

struct EmbeddedAsset {
  std::string_view path;  // "index.html", "assets/index-abc.js"
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t original_size;
};

// Null when no asset has exactly this path. No allocation, no search.
const EmbeddedAsset* find_embedded_asset(std::string_view path);

std::span<const EmbeddedAsset> embedded_assets();

}  // namespace quorvelin::config
