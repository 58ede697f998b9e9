#pragma once
// What every local server of the tests and benchmarks shares: a listening socket on 127.0.0.1
// with a port of the system's choosing, a thread for each accepted connection, and a stop that
// ends every open connection and waits for its thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvelin::testing {

// A listening socket on 127.0.0.1 with a port of the system's choosing (written to `port`).
int listen_on_loopback(std::uint16_t& port, int backlog = 128);

// A port nothing listens on (bound, read back, closed).
std::uint16_t unused_port();

class LoopbackServer {
 public:
  // Serves one accepted connection on its own thread; the server closes `fd` once this returns.
  // (A server built on Asio hands Asio a dup of `fd`.)
  using Serve = std::function<void(int fd)>;

  explicit LoopbackServer(Serve serve);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:PORT"
  std::string authority() const;
  int connections_accepted() const;

  // Stops accepting, shuts every open connection down (so blocked reads end), wakes
  // wait_until_stopped and joins every thread. Later calls do nothing.
  void stop();
  bool stopping() const { return stopping_; }
  // Blocks until stop() (a connection that never answers).
  void wait_until_stopped() const;

  // Ends a connection before its Serve returns; with `reset`, the peer sees a reset instead of an
  // orderly end (once no dup of `fd` is left open). `fd` stays a valid number until Serve returns.
  static void close_connection(int fd, bool reset);

 private:
  void accept_loop();
  void serve(int fd, int id);
  void forget(int fd, int id);
  void join_finished();  // with mutex_ held

  Serve serve_;
  std::uint16_t port_ = 0;  // before listener_, which sets it
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable stopped_;
  std::vector<int> open_fds_;
  int accepted_ = 0;
  // By connection number; a thread that has served its connection is joined at the next accept,
  // so that a long-running server does not keep every finished thread's stack.
  std::map<int, std::thread> threads_;
  std::vector<int> finished_;
  std::thread acceptor_;
};

}  // namespace quorvelin::testing
