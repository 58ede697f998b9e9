#pragma once
// Work that fails ends alone: what it threw is reported on standard error and whoever ran it goes
// on with the rest.

#include <cstdio>
#include <exception>

namespace quorvelin {

// Runs `task`; what it throws is reported as "<what> failed: <message>".
template <class Task>
void run_reporting_failure(Task&& task, const char* what) noexcept {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s failed: %s\n", what, error.what());
  } catch (...) {
    std::fprintf(stderr, "%s failed\n", what);
  }
}

}  // namespace quorvelin
