#include "proxy/proxy_handle.h"

namespace quorvelin {

ProxyHandle::ProxyHandle() = default;

ProxyHandle::~ProxyHandle() {
  std::lock_guard lock(events_mutex_);
  if (events_) events_->close();
}

std::shared_ptr<proxy::EventOutlet> ProxyHandle::events(const EmitEvent& emit) {
  std::lock_guard lock(events_mutex_);
  if (!events_) events_ = std::make_shared<proxy::EventOutlet>(emit);
  return events_;
}

}  // namespace quorvelin
