#pragma once
// SIGINT and SIGTERM, blocked in every thread since start-up, taken through a descriptor so
// that the main thread can wait for them beside other work and stop cleanly.

#include <memory>

#include "core/expected.h"

namespace quorvelin::platform {

class StopSignals {
 public:
  static Expected<std::unique_ptr<StopSignals>> open();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // Readable when a stop signal is pending; read_signal() takes it.
  int signal_fd() const { return signal_fd_; }
  void read_signal();

  // Ends wait() as a signal would. Any thread.
  void request_stop();
  // Blocks until a stop signal arrives or request_stop() is called.
  void wait();

 private:
  StopSignals(int signal_fd, int wake_fd) : signal_fd_(signal_fd), wake_fd_(wake_fd) {}
  int signal_fd_;
  int wake_fd_;
};

}  // namespace quorvelin::platform
