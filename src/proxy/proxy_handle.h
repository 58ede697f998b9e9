#pragma once
// The running intercepting proxy, if any.

#include <memory>

#include "core/poisonable_mutex.h"

namespace quorvelin {

class RunningProxy;

class ProxyHandle {
 public:
  ProxyHandle();
  ~ProxyHandle();
  PoisonableMutex<std::unique_ptr<RunningProxy>> running;
};

}  // namespace quorvelin
