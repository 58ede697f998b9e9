#include "mock/arriving_body.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvelin::mock {

ArrivingBody::~ArrivingBody() {
  release_blocks();
}

void ArrivingBody::release_blocks() {
  for (Block& block : blocks_) munmap(block.data, kBlockBytes);
  blocks_.clear();
}

void ArrivingBody::clear() {
  release_blocks();
  first_ = std::string();
  size_ = 0;
  share_.hold(0);
}

bool ArrivingBody::reserve(std::size_t announced) {
  if (announced <= first_.capacity()) return true;
  if (!share_.hold(announced + kBlockBytes * blocks_.size())) return false;
  first_.reserve(announced);
  return true;
}

bool ArrivingBody::append(std::string_view bytes) {
  // What is held: the first text's room, then whole mapped blocks.
  const std::size_t first_room = std::max(kBlockBytes, first_.capacity());
  const std::size_t in_first =
      blocks_.empty() ? std::min(bytes.size(), first_room - first_.size()) : 0;
  if (first_.size() + in_first > first_.capacity()) {
    const std::size_t room =
        std::min(kBlockBytes, std::max(first_.capacity() * 2, first_.size() + in_first));
    if (!share_.hold(room)) return false;
    first_.reserve(room);
  }
  first_.append(bytes.substr(0, in_first));
  size_ += in_first;
  bytes.remove_prefix(in_first);
  while (!bytes.empty()) {
    if (blocks_.empty() || blocks_.back().used == kBlockBytes) {
      if (!share_.hold(first_.capacity() + kBlockBytes * (blocks_.size() + 1))) return false;
      void* mapped =
          mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) return false;
      blocks_.push_back(Block{static_cast<char*>(mapped), 0});
    }
    Block& block = blocks_.back();
    const std::size_t taken = std::min(bytes.size(), kBlockBytes - block.used);
    std::memcpy(block.data + block.used, bytes.data(), taken);
    block.used += taken;
    size_ += taken;
    bytes.remove_prefix(taken);
  }
  return true;
}

std::string ArrivingBody::take(BodyBudget::Reservation& share) {
  std::string whole;
  if (blocks_.empty()) {
    whole = std::move(first_);
  } else {
    // Reserved, not filled: its pages come into memory only as the blocks are copied in.
    whole.reserve(size_);
    whole.append(first_);
    first_ = std::string();
    for (Block& block : blocks_) {
      whole.append(block.data, block.used);
      munmap(block.data, kBlockBytes);
      block.data = nullptr;
    }
    blocks_.clear();
  }
  share_.hold(whole.capacity());
  share = std::move(share_);
  size_ = 0;
  return whole;
}

}  // namespace quorvelin::mock
