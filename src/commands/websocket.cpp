#include "commands/websocket.h"

#include "commands/not_available.h"

namespace quorvelin::commands {

void ws_connect(AppHandle&, std::shared_ptr<WsConnectionMap>, std::string, std::string,
                std::vector<WsHeader>, Reply reply) {
  not_available("ws_connect", reply);
}

}  // namespace quorvelin::commands
