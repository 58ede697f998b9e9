#pragma once
// The proxy's event loops: one io_context per thread, so that a client connection, its upstream
// connection and its timers all run on one thread, with no hand-offs and no locks between them.
// A run's loops outlive its server while connections finish; the application's runtime keeps
// them and joins them (see keep_event_loops).

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace quorvelin::proxy {

class EventLoops {
 public:
  // 0 threads: one per hardware thread, at least 2.
  explicit EventLoops(unsigned threads);
  EventLoops(const EventLoops&) = delete;
  EventLoops& operator=(const EventLoops&) = delete;
  // As halt().
  ~EventLoops();

  boost::asio::io_context& first() { return *loops_.front(); }
  // The loop for the next connection, in turn. Called from the accept loop only.
  boost::asio::io_context& next();

  // Lets each thread end once its loop has nothing left to do.
  void release();
  // Whether every thread has ended.
  bool ended() const { return running_.load() == 0; }
  // Stops every loop, joins the threads and destroys whatever was still pending. Not from a loop.
  void halt();

 private:
  // Its shutdown destroys pending handlers while every loop still exists, so that what they hold
  // (connections, the engine) may refer to any loop as it goes.
  struct Loop : boost::asio::io_context {
    Loop() : boost::asio::io_context(1) {}
    using boost::asio::io_context::shutdown;
  };
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  void run(Loop& loop);

  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<std::optional<WorkGuard>> guards_;
  std::vector<std::thread> threads_;
  std::atomic<unsigned> running_{0};
  std::size_t next_ = 0;
};

// Hands a run's loops to `runtime`, which halts and joins them when it is destroyed; loops of
// earlier runs that have ended are joined and dropped here.
void keep_event_loops(boost::asio::io_context& runtime, std::shared_ptr<EventLoops> loops);

}  // namespace quorvelin::proxy
