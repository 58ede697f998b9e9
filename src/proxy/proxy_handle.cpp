#include "proxy/proxy_handle.h"

namespace quorvelin {

class RunningProxy {};

ProxyHandle::ProxyHandle() = default;
ProxyHandle::~ProxyHandle() = default;

}  // namespace quorvelin
