/*
 * Connects two pipes to a child's standard input and output and hands the opposite ends to the
 * caller, who must close them, even when only the spawn failed.
 */
#include "spawn_piped.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace quorvelin::testing {

PipedChild spawn_piped(const char* program, char* const argv[]) {
  PipedChild child;
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0) return child;
  if (::pipe(from_child) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // If the child kept this write end, closing input in the parent would not give it end of file.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  if (posix_spawn(&child.pid, program, &actions, nullptr, argv, environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  child.input = to_child[1];
  child.output = from_child[0];
  return child;
}

}  // namespace quorvelin::testing
