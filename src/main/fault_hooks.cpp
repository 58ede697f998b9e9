#include "main/fault_hooks.h"

#if defined(QUORVELIN_FAULT_HOOKS)
#include <cstdlib>
#include <string_view>
#endif

namespace quorvelin::fault_hooks {

bool active([[maybe_unused]] Fault fault) {
#if defined(QUORVELIN_FAULT_HOOKS)
  const char* chosen = std::getenv("QUORVELIN_FAULT");
  if (!chosen) return false;
  std::string_view name(chosen);
  switch (fault) {
    case Fault::RepairThread:
      return name == "repair-thread";
    case Fault::ContextThread:
      return name == "context-thread";
    case Fault::Context:
      return name == "context";
    case Fault::ShellRun:
      return name == "shell-run";
  }
  return false;
#else
  return false;
#endif
}

}  // namespace quorvelin::fault_hooks
