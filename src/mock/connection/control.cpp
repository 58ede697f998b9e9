#include "mock/connection/control.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "runtime/use_nothrow.h"

namespace quorvelin::mock {

using namespace boost::asio::experimental::awaitable_operators;

ConnectionControl::ConnectionControl(boost::asio::any_io_executor strand)
    : stop_timer_(strand, boost::asio::steady_timer::time_point::max()) {}

boost::asio::awaitable<bool> ConnectionControl::sleep(std::chrono::milliseconds duration) {
  if (closed()) co_return false;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, duration);
  co_await (timer.async_wait(use_nothrow) || stop_timer_.async_wait(use_nothrow));
  co_return !closed();
}

void ConnectionControl::close() {
  closed_->store(true);
  stop_timer_.cancel();
}

}  // namespace quorvelin::mock
