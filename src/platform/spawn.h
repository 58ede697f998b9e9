#pragma once
// Starting other programs without a shell: the program is looked up in PATH and gets its
// arguments as a list, so no character in them has a meaning of its own.

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/expected.h"

namespace quorvelin::platform {

// Starts `program` with `arguments` (after the program name). The child starts with the stop
// signals unblocked and default signal dispositions.
Expected<pid_t> spawn_program(const std::string& program,
                              const std::vector<std::string>& arguments);

// Waits for the child and returns its exit status (128 + signal when killed).
int wait_for_exit(pid_t child);

}  // namespace quorvelin::platform
