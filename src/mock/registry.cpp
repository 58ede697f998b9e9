#include "mock/registry.h"

namespace quorvelin {

class RunningMockServer {};

MockRegistry::MockRegistry() = default;
MockRegistry::~MockRegistry() = default;

}  // namespace quorvelin
