#include "websocket/ws_event.h"

#include <openssl/evp.h>

#include "records/result_records.h"

namespace quorvelin::websocket {

bool emit_ws_event(const EmitPacedEvent& emit, const std::string& connection_id,
                   std::string_view kind, std::string data, const ResumeProducer& resume) {
  return emit("ws-event",
              ws_event_to_json(WsEvent{connection_id, std::string(kind), std::move(data)}),
              resume ? resume : ResumeProducer([] {}));
}

}  // namespace quorvelin::websocket
