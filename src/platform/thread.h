#pragma once
// Threads with what std::thread cannot set: a stack size and a name.

#include <cstddef>
#include <functional>

#include "core/expected.h"

namespace quorvelin::platform {

// Runs `body` on a new thread and waits for it to finish. Fails, without running `body`, when
// the thread cannot be created; the text is the system's description.
Expected<void> run_on_new_thread(std::size_t stack_size, const char* name,
                                 std::function<void()> body);

}  // namespace quorvelin::platform
