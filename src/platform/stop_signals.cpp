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
namespace {

int g_wake_fd = -1;

// A thread started by a library before start-up blocked the stop signals may still take one;
// it then only wakes the waiting carrier, as the descriptor would.
void on_stop_signal(int) {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(g_wake_fd, &one, sizeof one);
}

}  // namespace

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
  g_wake_fd = wake_fd;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return std::unique_ptr<StopSignals>(new StopSignals(signal_fd, wake_fd));
}

StopSignals::~StopSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  g_wake_fd = -1;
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
