#pragma once
// Work that may take very long and cannot be cut short, such as a regular expression matched
// against a large body (its cost grows with the text times the pattern): it runs on a few threads
// of its own, which live as long as the process and which nothing waits for, so that it holds no
// network thread and a stop signal still ends the program at once.

#include <cstddef>
#include <functional>

namespace quorvelin::mock {

inline constexpr std::size_t kDetachedThreads = 4;

// Queues `job` for one of the threads; beyond them, jobs wait their turn. The job must own, or
// share the ownership of, everything it reads: the program may end while it runs.
void run_detached(std::function<void()> job);

}  // namespace quorvelin::mock
