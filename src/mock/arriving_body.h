#pragma once
// A body as it arrives from the network (a request's from its client, a passed-on answer's from
// the target), held within a share of a budget. Growing it never copies what came before, as a
// doubling buffer would (holding up to twice its bytes while it grows): past its first block it
// is held in blocks mapped one by one, joined once at the end, each block given back to the
// system as soon as it is copied. A body whose length is announced is held in one text of that
// size from the start.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mock/body_budget.h"

namespace quorvelin::mock {

class ArrivingBody {
 public:
  ArrivingBody() = default;
  explicit ArrivingBody(BodyBudget::Reservation share) : share_(std::move(share)) {}
  ArrivingBody(ArrivingBody&&) noexcept = default;
  ArrivingBody& operator=(ArrivingBody&&) noexcept = default;
  ~ArrivingBody();

  // False, keeping what it held, when the share's budget has no room for the bytes.
  bool reserve(std::size_t announced);
  bool append(std::string_view bytes);
  std::size_t size() const { return size_; }
  void clear();

  // The whole body in one text; the share, still holding it, goes to `share`.
  std::string take(BodyBudget::Reservation& share);

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

 private:
  struct Block {
    char* data = nullptr;
    std::size_t used = 0;
  };
  void release_blocks();

  BodyBudget::Reservation share_;
  std::string first_;          // up to one block, as any small answer
  std::vector<Block> blocks_;  // each kBlockBytes, mapped on its own
  std::size_t size_ = 0;
};

}  // namespace quorvelin::mock
