#pragma once
// A client connection's time limit, which moves with every request it serves. Moving it is a
// field write: the one timer under it is armed when there is none, fires at the time it was set
// for and then sets itself for the limit as it stands by then, and is set again at once only for
// a limit sooner than the one it waits for. Reaching the limit closes the socket, which ends
// whatever waits on it. On the connection's loop only.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>

namespace quorvelin::proxy {

class ConnectionDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionDeadline(boost::asio::ip::tcp::socket& socket);
  ConnectionDeadline(const ConnectionDeadline&) = delete;
  ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;

  void expires_after(Clock::duration limit);
  void expires_never() { deadline_ = Clock::time_point::max(); }

 private:
  void set_timer(Clock::time_point at);
  void on_timer();

  boost::asio::ip::tcp::socket& socket_;
  boost::asio::steady_timer timer_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point timer_at_ = Clock::time_point::max();  // max: not waiting
  std::uint64_t setting_ = 0;  // tells a wait that was set again from the one waiting
  // Expires with the object: a wait that completes after it went does nothing.
  std::shared_ptr<ConnectionDeadline*> alive_ = std::make_shared<ConnectionDeadline*>(this);
};

}  // namespace quorvelin::proxy
