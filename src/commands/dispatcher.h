#pragma once
// The handler of the interface's 23 commands: matches the name, runs on the caller's thread the
// commands that return at once (ws_send, ws_disconnect, updates_enabled, and the HTTP client's,
// which hand their work to the HTTP engine's thread), and starts every other command as a task
// on the runtime, where it first decodes its arguments.

#include "shell/app_handle.h"
#include "shell/command_call.h"

namespace quorvelin::commands {

// False, with the call left untouched, when the name is not a command; true when the call was
// taken over (it is answered later, by the command).
bool dispatch(AppHandle& app, CommandCall& call);

}  // namespace quorvelin::commands
