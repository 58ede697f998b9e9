#pragma once
// The task that owns an open connection: it reports what arrives, carries out the commands of
// its channel in order, reports the end exactly once with "close" and then unregisters itself.
// While the pages are behind with its events it reads nothing more, so TCP slows the server.

#include <functional>
#include <memory>
#include <string>

#include "core/emit_event.h"
#include "websocket/connection_map.h"
#include "websocket/streams.h"

namespace quorvelin::websocket {

class ConnectionTask {
 public:
  virtual ~ConnectionTask() = default;
  // What the channel calls when a command arrives: wakes the task on its strand.
  virtual std::function<void()> waker() = 0;
  // Starts reading and serving commands. Call on the stream's strand.
  virtual void start() = 0;
};

std::shared_ptr<ConnectionTask> make_connection_task(OpenStream stream,
                                                     std::shared_ptr<CommandChannel> channel,
                                                     std::string connection_id,
                                                     std::shared_ptr<WsConnectionMap> map,
                                                     EmitPacedEvent emit);

}  // namespace quorvelin::websocket
