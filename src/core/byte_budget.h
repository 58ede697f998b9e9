#pragma once
// Bytes that many tasks hold at once out of one shared budget (request bodies read whole, for
// example), so that a few large ones in parallel cannot take the machine's memory.

#include <atomic>
#include <cstdint>
#include <memory>

namespace quorvelin {

class ByteBudget : public std::enable_shared_from_this<ByteBudget> {
 public:
  explicit ByteBudget(std::uint64_t limit) : limit_(limit) {}

  // One holder's share; given back when it goes.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation();

    // Holds `bytes` in all (more or less than before); false, holding what it held, when the
    // budget has no room for them.
    bool hold(std::uint64_t bytes);

   private:
    friend class ByteBudget;
    explicit Reservation(std::shared_ptr<ByteBudget> budget) : budget_(std::move(budget)) {}
    std::shared_ptr<ByteBudget> budget_;
    std::uint64_t held_ = 0;
  };

  Reservation reserve() { return Reservation(shared_from_this()); }

 private:
  std::atomic<std::uint64_t> held_{0};
  const std::uint64_t limit_;
};

}  // namespace quorvelin
