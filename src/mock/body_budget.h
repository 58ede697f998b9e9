#pragma once
// The request-body bytes one mock server holds at once, across all its connections, so that a
// few large uploads in parallel cannot take the machine's memory.

#include <atomic>
#include <cstdint>
#include <memory>

namespace quorvelin::mock {

inline constexpr std::uint64_t kServerBodyBudget = std::uint64_t{1} << 30;

class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
 public:
  explicit BodyBudget(std::uint64_t limit = kServerBodyBudget) : limit_(limit) {}

  // One request's share; given back when it goes.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation();

    // Holds `bytes` in all (more or less than before); false, holding what it held, when the
    // server's budget has no room for them.
    bool hold(std::uint64_t bytes);

   private:
    friend class BodyBudget;
    explicit Reservation(std::shared_ptr<BodyBudget> budget) : budget_(std::move(budget)) {}
    std::shared_ptr<BodyBudget> budget_;
    std::uint64_t held_ = 0;
  };

  Reservation reserve() { return Reservation(shared_from_this()); }

 private:
  std::atomic<std::uint64_t> held_{0};
  const std::uint64_t limit_;
};

}  // namespace quorvelin::mock
