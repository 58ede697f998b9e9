/*
 * Feeds queued jobs to a few detached threads, started on demand by post() and then looping in
 * run() forever. One mutex guards the queue and both counters, and is released while a job runs.
 */
#include "mock/detached_work.h"

#include "core/report_failure.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvelin::mock {

namespace {

class DetachedThreads {
 public:
  void post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A new thread needs no signal, because run() tests the queue before it sleeps. For the same
    // reason a job posted while all threads are busy is not lost when the notification reaches
    // nobody.
    if (idle_ == 0 && started_ < kDetachedThreads) {
      ++started_;
      std::thread([this] { run(); }).detach();
    } else {
      arrived_.notify_one();
    }
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      arrived_.wait(lock, [this] { return !jobs_.empty(); });
      --idle_;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // Running the job under the lock would block every post() and the other threads.
      lock.unlock();
      run_reporting_failure(job, "detached work");
      job = nullptr;  // what it owned goes before the lock is taken again
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> jobs_;
  std::size_t started_ = 0;
  std::size_t idle_ = 0;
};

// Never destroyed: its threads may still be running when the program ends.
DetachedThreads& detached_threads() {
  static DetachedThreads* threads = new DetachedThreads;
  return *threads;
}

}  // namespace

void run_detached(std::function<void()> job) {
  detached_threads().post(std::move(job));
}

}  // namespace quorvelin::mock
