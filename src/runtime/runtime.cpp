#include "runtime/runtime.h"

#include <algorithm>

#include "core/report_failure.h"

namespace quorvelin {

namespace {
constexpr unsigned kBlockingThreads = 16;
}

unsigned Runtime::default_worker_threads() {
  return std::max(2u, std::thread::hardware_concurrency());
}

Runtime::Runtime(unsigned worker_threads)
    : work_(boost::asio::make_work_guard(io_)), blocking_(kBlockingThreads) {
  workers_.reserve(worker_threads);
  for (unsigned i = 0; i < worker_threads; ++i)
    workers_.emplace_back([this] { run_reporting_failures(io_, "task"); });
}

Runtime::~Runtime() {
  stop();
}

void run_reporting_failures(boost::asio::io_context& io, const char* what) {
  for (bool stopped = false; !stopped;)
    run_reporting_failure(
        [&] {
          io.run();
          stopped = true;
        },
        what);
}

void Runtime::stop() {
  work_.reset();
  io_.stop();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  workers_.clear();
  blocking_.stop();
}

}  // namespace quorvelin
