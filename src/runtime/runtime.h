#pragma once
// The asynchronous runtime: one io_context run by a pool of worker threads, on which commands,
// servers and connections run as tasks, and a separate pool for blocking work (files, child
// processes) so that it never stalls the workers (blocking_pool.h).

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/blocking_pool.h"

namespace quorvelin {

// Runs `io` until it stops. A task that fails ends alone: it is reported on standard error under
// `what` and the loop goes on with the others.
void run_reporting_failures(boost::asio::io_context& io, const char* what);

class Runtime {
 public:
  explicit Runtime(unsigned worker_threads = default_worker_threads());
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  boost::asio::io_context& io() { return io_; }
  boost::asio::any_io_executor executor() { return io_.get_executor(); }

  template <class Task>
  void spawn(Task&& task) {
    boost::asio::post(io_, std::forward<Task>(task));
  }

  template <class Task>
  void spawn_blocking(Task&& task) {
    blocking_.post(std::forward<Task>(task));
  }

  // Stops the workers; tasks not yet run are dropped. Called once, at shutdown.
  void stop();

  static unsigned default_worker_threads();

 private:
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  BlockingPool blocking_;
  std::vector<std::thread> workers_;
};

}  // namespace quorvelin
