#include "commands/websocket.h"

#include <boost/asio/strand.hpp>

#include "websocket/connect.h"
#include "websocket/connection_task.h"
#include "websocket/handshake_request.h"
#include "websocket/ws_error.h"
#include "websocket/ws_event.h"

namespace quorvelin::commands {

namespace {

using websocket::OpenConnection;

// Registers `channel` under `id` while the connection is being opened, so that a disconnect or
// a newer connect under the same id can cancel the opening. An older connection is told to close.
Expected<void> register_opening(websocket::WsConnectionMap& map, const std::string& id,
                                std::shared_ptr<websocket::CommandChannel> channel) {
  auto entries = map.entries.lock();
  if (!entries) return fail(std::string(kPoisonedLock));
  auto& slot = (**entries)[id];
  if (slot) slot->try_send(websocket::Close{});
  slot = std::move(channel);
  return {};
}

}  // namespace

void ws_connect(AppHandle& app, std::shared_ptr<websocket::WsConnectionMap> state,
                std::string connection_id, std::string url, std::vector<WsHeader> headers,
                Reply reply) {
  auto channel = std::make_shared<websocket::CommandChannel>();
  if (auto registered = register_opening(*state, connection_id, channel); !registered)
    return reply.reject(registered.error());

  auto request = websocket::build_handshake_request(url, headers);
  if (!request) {
    state->remove_if_same(connection_id, channel);
    return reply.reject(request.error());
  }

  auto answer = std::make_shared<Reply>(std::move(reply));
  auto on_open = [&app, state, channel, id = connection_id,
                  answer](Expected<OpenConnection> opened) mutable {
    if (!opened) {
      state->remove_if_same(id, channel);
      return answer->reject(opened.error());
    }
    auto task = websocket::make_connection_task(std::move(opened->stream), channel, id, state,
                                                app.paced_event_emitter());
    bool registered = false;
    if (auto entries = state->entries.lock()) registered = channel->open(task->waker());
    if (!registered) {
      // Closed while opening: the task never starts and takes the stream down with it.
      state->remove_if_same(id, channel);
      return answer->reject("Connection failed: " +
                            websocket::describe_error(boost::asio::error::operation_aborted));
    }
    websocket::emit_ws_event(app.paced_event_emitter(), id, websocket::kind::kOpen,
                             std::move(opened->status_text));
    task->start();
    answer->resolve_null();
  };

  auto opening = websocket::open_connection(boost::asio::make_strand(app.runtime().io()),
                                            std::move(*request), std::move(on_open));
  channel->set_notifier([weak = std::weak_ptr(opening)] {
    if (auto attempt = weak.lock()) attempt->abort();
  });
  // A close that came before the notifier was in place.
  if (channel->close_requested()) opening->abort();
}

}  // namespace quorvelin::commands
