#pragma once
// Start-up faults that only test builds can provoke, chosen by QUORVELIN_FAULT. In the
// program itself every check is a constant false.

namespace quorvelin::fault_hooks {

enum class Fault { RepairThread, ContextThread, Context, ShellRun };

bool active(Fault fault);

}  // namespace quorvelin::fault_hooks
