/*
 * Builds immutable configuration snapshots and swaps them in the shared state. A request keeps the
 * snapshot it took, so a new configuration does not disturb it.
 */
#include "mock/server_state.h"

#include "text/white_space.h"

namespace quorvelin::mock {

bool reads_body_file(const MockResponse& response) {
  return response.bodyType == "file" && !text::trim_white_space(response.filePath).empty();
}

std::shared_ptr<const ServerSnapshot> make_snapshot(MockServerConfig config) {
  auto snapshot = std::make_shared<ServerSnapshot>();
  // The config must be in its final place first: the routes refer into it and the previews are
  // keyed by the addresses of its responses.
  snapshot->config = std::move(config);
  snapshot->routes = RouteTable(snapshot->config.routes);
  snapshot->regexes = compile_rule_regexes(snapshot->config.routes);
  for (const MockRoute& route : snapshot->config.routes)
    for (const MockResponse& response : route.responses)
      if (!response.templating && !reads_body_file(response))
        snapshot->fixedPreviews.try_emplace(&response, response.body);
  return snapshot;
}

std::shared_ptr<const ServerSnapshot> current_snapshot(MockServerState& state) {
  if (auto guard = state.config.lock()) return **guard;
  static const std::shared_ptr<const ServerSnapshot> defaults = make_snapshot({});
  return defaults;
}

void replace_config(MockServerState& state, MockServerConfig config) {
  // Built before locking, so requests do not wait while expressions compile.
  auto snapshot = make_snapshot(std::move(config));
  std::shared_ptr<const ServerSnapshot> old;
  if (auto guard = state.config.lock()) {
    old = std::exchange(**guard, std::move(snapshot));
  }
  // `old` goes here, outside the lock; requests that still hold it keep it alive.
}

// Takes the two locks one after the other, never both at once; the configuration stays.
void reset_server_state(MockServerState& state) {
  if (auto counters = state.sequenceCounters.lock()) (*counters)->clear();
  if (auto collections = state.crudCollections.lock()) (*collections)->clear();
}

}  // namespace quorvelin::mock
