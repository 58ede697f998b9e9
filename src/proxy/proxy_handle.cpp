#include "proxy/proxy_handle.h"

namespace quorvelin::proxy {

ProxyHandle::ProxyHandle() = default;

ProxyHandle::~ProxyHandle() {
  std::lock_guard lock(events_mutex_);
  if (events_) events_->close();
}

std::shared_ptr<EventOutlet> ProxyHandle::events(const EmitEvent& emit) {
  std::lock_guard lock(events_mutex_);
  if (!events_) events_ = std::make_shared<EventOutlet>(emit);
  return events_;
}

}  // namespace quorvelin::proxy
