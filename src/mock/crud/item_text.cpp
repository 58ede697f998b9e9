/*
 * Keeps a text behind a reference count in a single malloc block, which copies share and the last
 * owner frees. The bytes are written only during construction.
 */
#include "mock/crud/item_text.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace quorvelin::mock {

namespace {

char* bytes_after(void* header, std::size_t header_size) {
  return static_cast<char*>(header) + header_size;
}

}  // namespace

ItemText::ItemText(std::string_view text) {
  // One allocation for the count, the size and the bytes: most items are a few dozen bytes.
  void* memory = std::malloc(sizeof(Block) + text.size());
  if (!memory) throw std::bad_alloc();
  block_ = new (memory) Block{{1}, text.size()};
  // An empty view may carry a null pointer, which memcpy does not accept.
  if (!text.empty()) std::memcpy(bytes_after(block_, sizeof(Block)), text.data(), text.size());
}

ItemText::ItemText(const ItemText& other) noexcept : block_(other.block_) {
  // Relaxed is enough: the source holds a reference, so the count cannot reach zero meanwhile.
  if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
}

ItemText::ItemText(ItemText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

ItemText& ItemText::operator=(ItemText other) noexcept {
  // The parameter leaves with the old block and releases it, which also covers self-assignment.
  std::swap(block_, other.block_);
  return *this;
}

ItemText::~ItemText() {
  // acq_rel orders every owner's use of the block before the last one frees it.
  if (!block_ || block_->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  block_->~Block();
  std::free(block_);
}

std::string_view ItemText::view() const {
  if (!block_) return {};
  return {bytes_after(block_, sizeof(Block)), block_->size};
}

}  // namespace quorvelin::mock
