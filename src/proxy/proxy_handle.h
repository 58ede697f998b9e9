#pragma once
// The running intercepting proxy, if any, and where its capture events go.

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/emit_event.h"
#include "core/poisonable_mutex.h"
#include "proxy/event_outlet.h"
#include "proxy/server.h"
#include "proxy/session_store.h"

namespace quorvelin::proxy {

// One run of the proxy. Destroying it stops the server (gracefully, in the background).
struct RunningProxy {
  std::shared_ptr<SessionStore> store;
  std::shared_ptr<SequenceCounter> counter;
  std::unique_ptr<ProxyServer> server;
  std::uint16_t port = 0;
};

class ProxyHandle {
 public:
  ProxyHandle();
  // Silences the events of every run, so connections torn down later reach no gone handle.
  ~ProxyHandle();

  PoisonableMutex<std::unique_ptr<RunningProxy>> running;
  // Held through a whole start, so that a second start waits and then finds the first running.
  std::mutex start_mutex;

  // The outlet every run's hooks emit through, made on first use.
  std::shared_ptr<EventOutlet> events(const EmitEvent& emit);

 private:
  std::mutex events_mutex_;
  std::shared_ptr<EventOutlet> events_;
};

}  // namespace quorvelin::proxy
