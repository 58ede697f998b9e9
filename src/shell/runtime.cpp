/*
 * Worker threads all run one shared event loop until stop() drops the work guard, stops the loop
 * and joins them; the blocking pool is stopped last.
 */
#include "shell/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quorvelin {

namespace {
constexpr unsigned kBlockingThreads = 16;
}

unsigned Runtime::default_worker_threads() {
  // hardware_concurrency() may return 0 when the count is unknown; the floor of 2 covers that.
  return std::max(2u, std::thread::hardware_concurrency());
}

Runtime::Runtime(unsigned worker_threads)
    : work_(boost::asio::make_work_guard(io_)), blocking_(kBlockingThreads) {
  workers_.reserve(worker_threads);
  for (unsigned i = 0; i < worker_threads; ++i) workers_.emplace_back([this] { run_worker(); });
}

Runtime::~Runtime() {
  stop();
}

// A task that fails ends alone: the worker reports it and goes on with the others.
void Runtime::run_worker() {
  for (;;) {
    try {
      io_.run();
      // Until stop() the work guard keeps an idle run() from returning, so a normal return means
      // shutdown.
      return;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "task failed\n");
    }
  }
}

void Runtime::stop() {
  work_.reset();
  io_.stop();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  workers_.clear();
  blocking_.stop();
  blocking_.join();
}

}  // namespace quorvelin
