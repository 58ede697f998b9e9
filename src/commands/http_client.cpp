#include "commands/http_client.h"

#include "http/http_exchange.h"

namespace quorvelin::commands {

void execute_http_request(AppHandle& app, HttpRequest request,
                          std::shared_ptr<http::HttpCancelMap> state, Reply reply) {
  http::start_http_request(app.paced_event_emitter(), std::move(request), std::move(state),
                           std::move(reply));
}

void cancel_http_request(std::string request_id, std::shared_ptr<http::HttpCancelMap> state,
                         Reply reply) {
  http::cancel_http_request(*state, request_id);
  reply.resolve_null();
}

}  // namespace quorvelin::commands
