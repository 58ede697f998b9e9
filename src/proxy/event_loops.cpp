#include "proxy/event_loops.h"

#include <algorithm>
#include <mutex>

#include "runtime/runtime.h"

namespace quorvelin::proxy {
namespace asio = boost::asio;
namespace {

// Lives as long as the runtime's io_context; its shutdown comes before the runtime's handlers go.
class EventLoopKeeper : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit EventLoopKeeper(asio::execution_context& owner) : service(owner) {}

  void keep(std::shared_ptr<EventLoops> loops) {
    std::vector<std::shared_ptr<EventLoops>> ended;
    {
      std::lock_guard lock(mutex_);
      auto still_running = std::partition(kept_.begin(), kept_.end(),
                                          [](const auto& kept) { return !kept->ended(); });
      ended.assign(std::make_move_iterator(still_running), std::make_move_iterator(kept_.end()));
      kept_.erase(still_running, kept_.end());
      kept_.push_back(std::move(loops));
    }
    for (auto& loops : ended) loops->halt();
  }

 private:
  void shutdown() override {
    std::vector<std::shared_ptr<EventLoops>> kept;
    {
      std::lock_guard lock(mutex_);
      kept.swap(kept_);
    }
    for (auto& loops : kept) loops->halt();
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<EventLoops>> kept_;
};

}  // namespace

EventLoops::EventLoops(unsigned threads) {
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) {
    loops_.push_back(std::make_unique<Loop>());
    guards_.emplace_back(asio::make_work_guard(*loops_.back()));
  }
  running_ = threads;
  try {
    for (auto& loop : loops_) threads_.emplace_back([this, &loop = *loop] { run(loop); });
  } catch (...) {
    // The threads already started must be joined before the members go, or their end aborts.
    halt();
    throw;
  }
}

EventLoops::~EventLoops() {
  halt();
}

asio::io_context& EventLoops::next() {
  auto& loop = *loops_[next_];
  next_ = (next_ + 1) % loops_.size();
  return loop;
}

void EventLoops::release() {
  for (auto& guard : guards_) guard.reset();
}

void EventLoops::halt() {
  for (auto& loop : loops_) loop->stop();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  for (auto& loop : loops_) loop->shutdown();
}

void EventLoops::run(Loop& loop) {
  run_reporting_failures(loop, "proxy task");
  --running_;
}

void keep_event_loops(asio::io_context& runtime, std::shared_ptr<EventLoops> loops) {
  asio::use_service<EventLoopKeeper>(runtime).keep(std::move(loops));
}

}  // namespace quorvelin::proxy
