#pragma once
// Threads for work that blocks (files, child processes), started as the work needs them, up to a
// bound. The thread that went idle last takes the next job: work that comes one job at a time
// keeps to one thread, whose caches and allocator arena are still warm from the job before (a
// megabyte of fresh memory costs more to fault in than to fill), and the others stay asleep.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvelin {

class BlockingPool {
 public:
  explicit BlockingPool(unsigned max_threads);
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;
  ~BlockingPool();

  // Any thread. `job` may be move-only; after stop() it is dropped.
  template <class Job>
  void post(Job&& job) {
    push(Task(std::forward<Job>(job)));
  }

  // Starts no further job and drops those not yet started, then waits for the running ones.
  void stop();

  // Threads started so far.
  std::size_t threads() const;

 private:
  class Task {
   public:
    template <class Job>
    explicit Task(Job job) : job_(std::make_unique<Holder<Job>>(std::move(job))) {}
    void operator()() { job_->run(); }

   private:
    struct Callable {
      virtual ~Callable() = default;
      virtual void run() = 0;
    };
    template <class Job>
    struct Holder final : Callable {
      explicit Holder(Job job) : job(std::move(job)) {}
      void run() override { job(); }
      Job job;
    };
    std::unique_ptr<Callable> job_;
  };

  // One idle thread, waiting to be handed work.
  struct Waiting {
    std::condition_variable wake;
    bool woken = false;
  };

  void push(Task task);
  void work();

  const unsigned max_threads_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::vector<Waiting*> idle_;  // the last one to go idle at the back
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

}  // namespace quorvelin
