#include "main/startup.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "commands/dispatcher.h"
#include "config/app_context.h"
#include "http/cancel_map.h"
#include "main/fault_hooks.h"
#include "mock/registry.h"
#include "platform/open_file_limit.h"
#include "platform/powershell.h"
#include "platform/system_settings/orphan_repair.h"
#include "platform/thread.h"
#include "proxy/proxy_handle.h"
#include "shell/carrier.h"
#include "shell/features.h"
#include "websocket/connection_map.h"

namespace quorvelin {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

void reconcile_orphaned_proxy_thread() {
  if (auto repaired = system_settings::clean_orphaned_proxy(); !repaired)
    std::fprintf(stderr, "Failed to reconcile orphaned system proxy: %s\n",
                 repaired.error().c_str());
}

void register_state(Shell& shell, std::shared_ptr<http::HttpCancelMap> cancel_map,
                    std::shared_ptr<websocket::WsConnectionMap> connection_map) {
  shell.manage(std::move(cancel_map));
  shell.manage(std::move(connection_map));
  shell.manage(std::make_shared<proxy::ProxyHandle>());
  shell.manage(std::make_shared<mock::MockRegistry>());
}

void install_features_and_dispatcher(Shell& shell) {
  register_shell_features(shell);
  shell.set_command_handler(commands::dispatch);
}

// Stop signals are taken by the carrier, never by whichever thread happens to be running, so
// they are blocked before the first thread starts and every thread inherits that.
void block_stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

void assemble_shell(Shell& shell) {
  register_state(shell, std::make_shared<http::HttpCancelMap>(),
                 std::make_shared<websocket::WsConnectionMap>());
  install_features_and_dispatcher(shell);
}

int run_application(const std::vector<std::string>& arguments) {
  block_stop_signals();
  if (auto raised = platform::raise_open_file_limit(); !raised)
    std::fprintf(stderr, "could not raise the open file limit: %s\n", raised.error().c_str());

  auto cancel_map = std::make_shared<http::HttpCancelMap>();
  auto connection_map = std::make_shared<websocket::WsConnectionMap>();

  try {
    if (fault_hooks::active(fault_hooks::Fault::RepairThread))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "fault hook");
    if (platform::powershell_present()) std::thread(reconcile_orphaned_proxy_thread).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
    return kStartupFailureStatus;
  }

  Shell shell;
  register_state(shell, std::move(cancel_map), std::move(connection_map));
  install_features_and_dispatcher(shell);

  std::optional<AppContext> context;
  auto build_context = [&] {
    if (fault_hooks::active(fault_hooks::Fault::Context)) return;
    if (auto built = build_app_context()) context = std::move(*built);
  };
  auto context_thread =
      fault_hooks::active(fault_hooks::Fault::ContextThread)
          ? Expected<void>(fail("fault hook"))
          : platform::run_on_new_thread(kContextStackSize, "create-context", build_context);
  if (!context_thread) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n",
                 context_thread.error().c_str());
    return kStartupFailureStatus;
  }
  if (!context) {
    std::fprintf(stderr, "the generated context failed during its creation\n");
    return kStartupFailureStatus;
  }

  auto ran = fault_hooks::active(fault_hooks::Fault::ShellRun)
                 ? Expected<void>(fail("fault hook"))
                 : run_carrier(shell, *context, arguments);
  if (!ran) {
    std::fprintf(stderr, "error while running the application: %s\n", ran.error().c_str());
    return kStartupFailureStatus;
  }
  return 0;
}

}  // namespace quorvelin
