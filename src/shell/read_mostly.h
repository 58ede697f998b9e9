#pragma once
// A shared value that changes seldom and is read for every event by many threads at once. An
// atomic shared_ptr would make every read write its reference count (and a lock bit) on one
// cache line that all the readers then fight over; here a read only reads. Each thread keeps a
// counted reference to the value it read last in a slot of its own, with the version it was
// read at, and takes it again for as long as the version holds. A change gives the holder a new
// version, unique in the process, so a slot never mistakes another holder (or a later one at the
// same address) for its own.
// A value replaced stays alive until each thread that read it reads a value of this type again,
// or ends: keep what a value holds harmless once it has been replaced.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvelin {

namespace read_mostly_detail {
inline std::atomic<std::uint64_t> last_version{0};
inline std::uint64_t next_version() {
  return last_version.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace read_mostly_detail

template <class T>
class alignas(64) ReadMostly {
 public:
  explicit ReadMostly(std::shared_ptr<T> value = nullptr)
      : value_(std::move(value)), version_(read_mostly_detail::next_version()) {}
  ReadMostly(const ReadMostly&) = delete;
  ReadMostly& operator=(const ReadMostly&) = delete;

  // Calls `use` with the current value (null when there is none), which stays alive meanwhile.
  // Any thread; `use` may read this or other holders again.
  template <class Use>
  decltype(auto) read(Use&& use) const {
    Slot& slot = this_thread_slot();
    const std::uint64_t version = version_.load(std::memory_order_acquire);
    if (slot.version != version) {
      // A slot that an outer read still uses is left alone: this read counts its own reference.
      if (slot.readers > 0) return use(load().get());
      slot.value = load();
      slot.version = version;
    }
    ++slot.readers;
    struct Leave {
      Slot& slot;
      ~Leave() { --slot.readers; }
    } leave{slot};
    return use(slot.value.get());
  }

  // A counted reference to the current value.
  std::shared_ptr<T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Installs `value`; returns the one it replaces.
  std::shared_ptr<T> exchange(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    std::swap(value_, value);
    // After the value, so that a reader that sees the new version also sees the new value.
    version_.store(read_mostly_detail::next_version(), std::memory_order_release);
    return value;
  }
  void store(std::shared_ptr<T> value) { exchange(std::move(value)); }

 private:
  struct Slot {
    std::uint64_t version = 0;
    std::shared_ptr<T> value;
    int readers = 0;
  };
  static Slot& this_thread_slot() {
    thread_local Slot slot;
    return slot;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
  std::atomic<std::uint64_t> version_;
};

}  // namespace quorvelin
