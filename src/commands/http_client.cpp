#include "commands/http_client.h"

#include "http/http_exchange.h"
#include "http/request_parts.h"

namespace quorvelin::commands {

void execute_http_request(AppHandle& app, HttpRequest request,
                          std::shared_ptr<http::HttpCancelMap> state, Reply reply) {
  const bool blocks = http::reads_files(request);
  auto start = [emit = app.paced_event_emitter(), request = std::move(request),
                state = std::move(state), reply = std::move(reply)]() mutable {
    http::start_http_request(std::move(emit), std::move(request), std::move(state),
                             std::move(reply));
  };
  // Reading a file may block: that goes to the runtime. Anything else only sets the request up
  // and hands it to the engine's thread, on the caller's thread, so that it is registered for
  // cancellation before the caller's next call is read.
  if (blocks)
    app.runtime().spawn(std::move(start));
  else
    start();
}

void cancel_http_request(std::string request_id, std::shared_ptr<http::HttpCancelMap> state,
                         Reply reply) {
  http::cancel_http_request(*state, request_id);
  reply.resolve_null();
}

}  // namespace quorvelin::commands
