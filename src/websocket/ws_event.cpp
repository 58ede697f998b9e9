#include "websocket/ws_event.h"

#include <openssl/evp.h>

#include "records/result_records.h"

namespace quorvelin::websocket {

void emit_ws_event(const EmitEvent& emit, const std::string& connection_id, std::string_view kind,
                   std::string data) {
  emit("ws-event", ws_event_to_json(WsEvent{connection_id, std::string(kind), std::move(data)}));
}

}  // namespace quorvelin::websocket
