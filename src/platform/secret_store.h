#pragma once
// The user's protected storage: the desktop's Secret Service (through libsecret) when one runs;
// otherwise a file readable only by the user (mode 0600) in the application data folder.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/expected.h"

namespace quorvelin::platform {

class SecretStore {
 public:
  // `fallback_file` is used when no Secret Service answers.
  explicit SecretStore(std::filesystem::path fallback_file);

  Expected<std::optional<std::string>> get(const std::string& key);
  Expected<void> set(const std::string& key, const std::string& value);
  Expected<void> remove(const std::string& key);

 private:
  std::filesystem::path fallback_file_;
  std::mutex mutex_;
};

}  // namespace quorvelin::platform
