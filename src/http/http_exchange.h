#pragma once
// One execute_http_request from start to end: set-up, the hops with their redirects and
// cookies, the final read (whole or as an event stream) and cancellation in any phase.

#include <memory>

#include "core/emit_event.h"
#include "http/cancel_map.h"
#include "records/http_records.h"
#include "records/reply.h"

namespace quorvelin::http {

// Registers the request under its id, runs it on the map's engine and resolves `reply` exactly
// once with the HttpResponse record: received, failed or cancelled.
// Stream chunks go to `emit`, which paces the reading of the stream.
void start_http_request(EmitPacedEvent emit, HttpRequest request,
                        std::shared_ptr<HttpCancelMap> map, Reply reply);

// Fires and removes the entry under `request_id`; an unknown id changes nothing.
void cancel_http_request(HttpCancelMap& map, const std::string& request_id);

}  // namespace quorvelin::http
