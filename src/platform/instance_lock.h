#pragma once
// One program per data folder: the first start holds a lock on the folder for its whole life,
// and listens on a socket beside it where a later start asks it to bring its window forward.

#include <filesystem>
#include <optional>

#include "core/expected.h"

namespace quorvelin::platform {

class InstanceLock {
 public:
  // The lock of `data_folder` (created if missing), or none when another program holds it.
  static Expected<std::optional<InstanceLock>> take(const std::filesystem::path& data_folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

  // Starts listening for later starts; the descriptor is readable when one asks. -1 when no
  // socket could be made (the lock still holds).
  int listen_for_later_starts();
  // Takes one waiting request off the socket.
  void take_request();

 private:
  InstanceLock(int lock_fd, std::filesystem::path socket_path)
      : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::filesystem::path socket_path_;
};

// Asks the program holding the lock of `data_folder` to bring its window forward; false when
// none answered (it serves a browser, or is still starting).
bool ask_to_come_forward(const std::filesystem::path& data_folder);

}  // namespace quorvelin::platform
