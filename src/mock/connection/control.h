#pragma once
// What a request needs of its connection while it waits: sleeping that the server's stop cuts
// short, whether the connection is still wanted, and work on the blocking pool.

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

#include "runtime/runtime.h"

namespace quorvelin::mock {

class ConnectionControl {
 public:
  explicit ConnectionControl(boost::asio::any_io_executor strand);

  // False when the connection was closed (server stopped) before the time ran out.
  boost::asio::awaitable<bool> sleep(std::chrono::milliseconds duration);

  // Called on the connection's strand when the server stops: wakes every sleeper.
  void close();
  bool closed() const { return closed_->load(); }
  // Read by work on the blocking pool to give up early.
  const std::shared_ptr<std::atomic<bool>>& closed_flag() const { return closed_; }

  // Before long work for the current request: a connection that can tell that its client went
  // away meanwhile closes itself then, so that the work gives up.
  void set_hangup_watch(std::function<void()> watch) { hangup_watch_ = std::move(watch); }
  void watch_for_hangup() {
    if (hangup_watch_) hangup_watch_();
  }

 private:
  boost::asio::steady_timer stop_timer_;
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
  std::function<void()> hangup_watch_;
};

// Runs `work` on the runtime's blocking pool and resumes the awaiting coroutine on its own
// executor with the result. Not a coroutine itself: the work is moved into the operation at
// once, so no temporary of the caller's co_await expression is kept in a frame.
// `work` is taken by reference so that no parameter object lives in the caller's expression.
template <class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> run_blocking(Runtime& runtime, Work&& work) {
  using Result = std::invoke_result_t<Work&>;
  auto initiate = [&runtime](auto handler, std::decay_t<Work> job) {
    auto executor = boost::asio::get_associated_executor(handler);
    runtime.spawn_blocking(
        [job = std::move(job), handler = std::move(handler), executor]() mutable {
          auto result = std::make_shared<Result>(job());
          boost::asio::post(executor, [handler = std::move(handler), result]() mutable {
            std::move(handler)(std::move(*result));
          });
        });
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void(Result)>(
      initiate, boost::asio::use_awaitable, std::decay_t<Work>(std::move(work)));
}

}  // namespace quorvelin::mock
