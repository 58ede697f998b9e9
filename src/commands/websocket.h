#pragma once
// Opening a WebSocket connection. Sending and closing only queue commands on the connection's
// channel and are answered by the dispatcher at once.

#include <memory>
#include <string>
#include <vector>

#include "records/http_records.h"
#include "records/reply.h"
#include "shell/app_handle.h"
#include "websocket/connection_map.h"

namespace quorvelin::commands {

void ws_connect(AppHandle& app, std::shared_ptr<websocket::WsConnectionMap> state,
                std::string connection_id, std::string url, std::vector<WsHeader> headers,
                Reply reply);

}  // namespace quorvelin::commands
