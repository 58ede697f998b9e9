/*
 * Answers each request handed to it with a fixed 501 JSON error, marked with the id of the matched
 * route.
 */
#include "mock/crud.h"

namespace quorvelin::mock {

MockReply handle_crud_request(MockServerState&, const ServerSnapshot&, const MockRoute& route,
                              const std::optional<std::string>&, const MockRequestContext&) {
  MockReply reply =
      json_reply(501, Json{{"error", "CRUD resources are not available yet"}}, "error");
  reply.routeId = route.id;
  return reply;
}

}  // namespace quorvelin::mock
