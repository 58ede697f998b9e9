#include "websocket/ws_event.h"

#include <openssl/evp.h>

#include "main/records/result_records.h"

namespace quorvelin::websocket {

void emit_ws_event(AppHandle& app, const std::string& connection_id, std::string_view kind,
                   std::string data) {
  app.emit("ws-event",
           ws_event_to_json(WsEvent{connection_id, std::string(kind), std::move(data)}));
}

std::string base64(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace quorvelin::websocket
