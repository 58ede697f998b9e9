#include "runtime/blocking_pool.h"

#include "core/report_failure.h"

namespace quorvelin {

BlockingPool::BlockingPool(unsigned max_threads)
    : max_threads_(max_threads > 0 ? max_threads : 1) {}

BlockingPool::~BlockingPool() {
  stop();
}

void BlockingPool::push(Task task) {
  std::unique_lock lock(mutex_);
  if (stopped_) return;  // the task goes with this frame, outside the lock
  tasks_.push_back(std::move(task));
  if (!idle_.empty()) {
    Waiting* waiting = idle_.back();
    idle_.pop_back();
    waiting->woken = true;
    waiting->wake.notify_one();
    return;
  }
  if (threads_.size() < max_threads_) threads_.emplace_back([this] { work(); });
}

void BlockingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      // A job that fails ends alone, reported as the runtime's tasks are.
      run_reporting_failure(task, "blocking task");
      lock.lock();
      continue;
    }
    if (stopped_) return;
    Waiting waiting;
    idle_.push_back(&waiting);
    waiting.wake.wait(lock, [&] { return waiting.woken || stopped_; });
    if (!waiting.woken) std::erase(idle_, &waiting);
  }
}

void BlockingPool::stop() {
  std::deque<Task> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(tasks_);
    for (Waiting* waiting : idle_) waiting->wake.notify_one();
    threads.swap(threads_);
  }
  for (std::thread& thread : threads)
    if (thread.joinable()) thread.join();
}

std::size_t BlockingPool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace quorvelin
