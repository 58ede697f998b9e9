#pragma once
// The running mock servers by id, and what each entry holds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/poisonable_mutex.h"
#include "mock/server_state.h"
#include "mock/stop_signal.h"
#include "records/result_records.h"

namespace quorvelin::mock {

// One started server. Letting it go stops its listener and every open connection.
struct RunningServer {
  RunningServer() = default;
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer() {
    if (stop_signal) stop_signal->stop();
  }

  std::shared_ptr<ServerState> state;
  std::shared_ptr<StopSignal> stop_signal;
  std::uint16_t port = 0;  // as bound, not as configured
  bool expose_lan = false;
  // Set once the listening socket is closed and the port is free again.
  std::shared_ptr<std::atomic<bool>> listener_closed = std::make_shared<std::atomic<bool>>(false);
};

class Registry {
 public:
  Registry();
  ~Registry();
  using Servers = std::unordered_map<std::string, std::unique_ptr<RunningServer>>;
  PoisonableMutex<Servers> servers;
};

MockServerStatus build_mock_server_status(const std::string& id, const RunningServer& server);

// The local IPv4 address of the route to the Internet, learned from a connected UDP socket
// that sends nothing.
std::optional<std::string> find_lan_address();

}  // namespace quorvelin::mock
