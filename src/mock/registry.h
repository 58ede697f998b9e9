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
struct RunningMockServer {
  RunningMockServer() = default;
  RunningMockServer(const RunningMockServer&) = delete;
  RunningMockServer& operator=(const RunningMockServer&) = delete;
  ~RunningMockServer() {
    if (stopSignal) stopSignal->stop();
  }

  std::shared_ptr<MockServerState> state;
  std::shared_ptr<StopSignal> stopSignal;
  std::uint16_t port = 0;  // as bound, not as configured
  bool exposeLan = false;
  // Set once the listening socket is closed and the port is free again.
  std::shared_ptr<std::atomic<bool>> listenerClosed = std::make_shared<std::atomic<bool>>(false);
};

class MockRegistry {
 public:
  MockRegistry();
  ~MockRegistry();
  using Servers = std::unordered_map<std::string, std::unique_ptr<RunningMockServer>>;
  PoisonableMutex<Servers> servers;
};

MockServerStatus build_mock_server_status(const std::string& id, const RunningMockServer& server);

// The local IPv4 address of the route to the Internet, learned from a connected UDP socket
// that sends nothing.
std::optional<std::string> find_lan_address();

}  // namespace quorvelin::mock
