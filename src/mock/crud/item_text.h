#pragma once
// One stored CRUD value as its compact JSON text: immutable, shared by reference count, so that
// an answer is written from it after the store is unlocked, and held in one block with its size.

#include <atomic>
#include <cstddef>
#include <string_view>

namespace quorvelin::mock {

class ItemText {
 public:
  ItemText() = default;
  explicit ItemText(std::string_view text);
  ItemText(const ItemText& other) noexcept;
  ItemText(ItemText&& other) noexcept;
  ItemText& operator=(ItemText other) noexcept;
  ~ItemText();

  // Empty only for a default-made (or moved-from) text: a JSON text is never empty.
  std::string_view view() const;
  bool empty() const { return block_ == nullptr; }

 private:
  struct Block {
    std::atomic<std::size_t> references;
    std::size_t size;
  };
  Block* block_ = nullptr;
};

}  // namespace quorvelin::mock
