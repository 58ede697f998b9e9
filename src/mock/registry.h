#pragma once
// The running mock servers by id.

#include <memory>
#include <string>
#include <unordered_map>

#include "core/poisonable_mutex.h"

namespace quorvelin {

class RunningMockServer;

class MockRegistry {
 public:
  MockRegistry();
  ~MockRegistry();
  using Servers = std::unordered_map<std::string, std::unique_ptr<RunningMockServer>>;
  PoisonableMutex<Servers> servers;
};

}  // namespace quorvelin
