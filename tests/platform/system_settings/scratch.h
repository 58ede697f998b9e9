#pragma once
// Test helpers: a temporary folder removed afterwards, and an environment setting restored.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace quorvelin::testing {

// Sets an environment variable for the test's lifetime. Tests of one program run one after
// another, and each sets its variables before any back end thread starts.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* value = std::getenv(name_.c_str())) earlier_ = value;
  }
  ~ScopedEnv() {
    if (earlier_)
      ::setenv(name_.c_str(), earlier_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& value) { ::setenv(name_.c_str(), value.c_str(), 1); }
  void unset() { ::unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> earlier_;
};

}  // namespace quorvelin::testing
