#include "commands/http_client.h"

#include "commands/not_available.h"

namespace quorvelin::commands {

void execute_http_request(AppHandle&, HttpRequest, std::shared_ptr<HttpCancelMap>, Reply reply) {
  not_available("execute_http_request", reply);
}

void cancel_http_request(std::string, std::shared_ptr<HttpCancelMap>, Reply reply) {
  not_available("cancel_http_request", reply);
}

}  // namespace quorvelin::commands
