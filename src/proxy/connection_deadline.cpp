#include "proxy/connection_deadline.h"

#include <boost/system/error_code.hpp>

namespace quorvelin::proxy {

ConnectionDeadline::ConnectionDeadline(boost::asio::ip::tcp::socket& socket)
    : socket_(socket), timer_(socket.get_executor()) {}

void ConnectionDeadline::expires_after(Clock::duration limit) {
  deadline_ = Clock::now() + limit;
  if (deadline_ < timer_at_) set_timer(deadline_);
}

void ConnectionDeadline::set_timer(Clock::time_point at) {
  timer_at_ = at;
  std::uint64_t setting = ++setting_;
  timer_.expires_at(at);
  timer_.async_wait([alive = std::weak_ptr(alive_), setting](boost::system::error_code error) {
    auto self = alive.lock();
    if (error || !self || (*self)->setting_ != setting) return;
    (*self)->on_timer();
  });
}

void ConnectionDeadline::on_timer() {
  timer_at_ = Clock::time_point::max();
  if (deadline_ == Clock::time_point::max()) return;
  if (Clock::now() < deadline_) return set_timer(deadline_);
  deadline_ = Clock::time_point::max();
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace quorvelin::proxy
