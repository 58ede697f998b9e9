#include "runtime/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <set>
#include <thread>

namespace quorvelin {
namespace {

using namespace std::chrono_literals;

// Runs `job` on the pool and waits for it.
template <class Job>
void run_and_wait(BlockingPool& pool, Job job) {
  std::promise<void> done;
  auto finished = done.get_future();
  pool.post([&job, &done] {
    job();
    done.set_value();
  });
  ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
}

// Work that comes one job at a time stays on the thread that went idle last, not spread over the
// pool's threads (each with its own cold caches and allocator arena).
TEST(BlockingPool, JobsOneAfterAnotherKeepToOneThread) {
  BlockingPool pool(16);
  std::set<std::thread::id> ran_on;
  for (int i = 0; i < 50; ++i) {
    run_and_wait(pool, [&] { ran_on.insert(std::this_thread::get_id()); });
    // Time for the thread to go idle again after telling its job is done.
    std::this_thread::sleep_for(2ms);
  }
  // A thread that is slow to go idle may have a second one started beside it.
  EXPECT_LE(ran_on.size(), 3u) << "jobs spread over the threads";
  EXPECT_LE(pool.threads(), 3u);
}

TEST(BlockingPool, JobsThatWaitRunAtOnceUpToTheBound) {
  constexpr int kBound = 4;
  BlockingPool pool(kBound);
  std::latch all_running(kBound);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished = 0;
  for (int i = 0; i < kBound + 2; ++i)
    pool.post([&, released] {
      all_running.count_down();
      released.wait();
      ++finished;
    });
  // Each waits for the others: they can only all be running at once.
  all_running.wait();
  EXPECT_EQ(pool.threads(), std::size_t{kBound});
  release.set_value();
  for (int wait = 0; wait < 10000 && finished < kBound + 2; ++wait)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(finished, kBound + 2) << "the jobs beyond the bound ran once a thread was free";
}

// A job that holds a move-only answer handle, as the commands' do, is run once or dropped.
TEST(BlockingPool, StopWaitsForRunningJobsAndDropsTheRest) {
  auto pool = std::make_unique<BlockingPool>(1);
  std::promise<void> started, release;
  std::atomic<bool> first_done = false, second_ran = false;
  auto dropped = std::make_shared<int>(0);
  std::weak_ptr<int> watch = dropped;
  pool->post([&, held = std::make_unique<int>(1)] {
    started.set_value();
    release.get_future().wait();
    first_done = *held == 1;
  });
  started.get_future().wait();
  pool->post([&, dropped = std::move(dropped)] { second_ran = true; });
  std::thread stopper([&] { pool->stop(); });
  std::this_thread::sleep_for(20ms);
  release.set_value();
  stopper.join();
  EXPECT_TRUE(first_done);
  EXPECT_FALSE(second_ran);
  EXPECT_TRUE(watch.expired()) << "the job not started was not let go";

  pool->post([&] { second_ran = true; });
  pool.reset();
  EXPECT_FALSE(second_ran) << "a job posted after stop ran";
}

TEST(BlockingPool, AJobThatThrowsEndsAloneAndThePoolGoesOn) {
  BlockingPool pool(1);
  pool.post([] { throw std::runtime_error("broken"); });
  bool ran = false;
  run_and_wait(pool, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quorvelin
