#pragma once
// Commands of the HTTP client: run a composed request, cancel a running one.

#include <memory>
#include <string>

#include "http/cancel_map.h"
#include "records/http_records.h"
#include "records/reply.h"
#include "shell/app_handle.h"

namespace quorvelin::commands {

// Always resolves with an HttpResponse, also for failed and cancelled requests. Returns at once:
// the request runs on the HTTP engine's thread (set up first on the runtime when that reads
// files).
void execute_http_request(AppHandle& app, HttpRequest request,
                          std::shared_ptr<http::HttpCancelMap> state, Reply reply);
void cancel_http_request(std::string request_id, std::shared_ptr<http::HttpCancelMap> state,
                         Reply reply);

}  // namespace quorvelin::commands
