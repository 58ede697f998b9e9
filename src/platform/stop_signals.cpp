#include "platform/stop_signals.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace quorvelin::platform {

Expected<std::unique_ptr<StopSignals>> StopSignals::open() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked already for every thread; blocking again keeps this safe when called alone.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signal_fd < 0) return fail(std::string("cannot watch stop signals: ") + std::strerror(errno));
  int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    ::close(signal_fd);
    return fail(std::string("cannot watch stop signals: ") + std::strerror(errno));
  }
  return std::unique_ptr<StopSignals>(new StopSignals(signal_fd, wake_fd));
}

StopSignals::~StopSignals() {
  ::close(signal_fd_);
  ::close(wake_fd_);
}

void StopSignals::read_signal() {
  signalfd_siginfo info;
  while (::read(signal_fd_, &info, sizeof info) == sizeof info) {
  }
}

void StopSignals::request_stop() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
}

void StopSignals::wait() {
  pollfd watched[2] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    int ready = ::poll(watched, 2, -1);
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) break;
  }
  read_signal();
}

}  // namespace quorvelin::platform
