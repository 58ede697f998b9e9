#include "shell/carrier.h"

#include <csignal>
#include <cstdio>

namespace quorvelin {

// No page carrier is built yet: keep the back end up until SIGINT or SIGTERM.
Expected<void> run_carrier(Shell&, const AppContext& context, const std::vector<std::string>&) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::printf("%s %s back end is running without a window (Ctrl+C stops it)\n",
              context.product_name.c_str(), context.version.c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  return {};
}

}  // namespace quorvelin
