#pragma once
// Starting other programs without a shell: the program is looked up in PATH and gets its
// arguments as a list, so no character in them has a meaning of its own.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/expected.h"

namespace quorvelin::platform {

// Spawn attributes under which a child starts with no signal blocked and every signal at its
// default disposition, whatever this process blocks (the stop signals) or ignores.
class ChildSignalSetup {
 public:
  ChildSignalSetup();
  ~ChildSignalSetup();
  ChildSignalSetup(const ChildSignalSetup&) = delete;
  ChildSignalSetup& operator=(const ChildSignalSetup&) = delete;

  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Starts `program` with `arguments` (after the program name). The child starts with the stop
// signals unblocked and default signal dispositions.
Expected<pid_t> spawn_program(const std::string& program,
                              const std::vector<std::string>& arguments);

// Waits for the child and returns its exit status (128 + signal when killed).
int wait_for_exit(pid_t child);

}  // namespace quorvelin::platform
