#pragma once
// What the listener, every connection and every request of one running server share.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/poisonable_mutex.h"
#include "mock/body_budget.h"
#include "mock/crud/crud.h"
#include "mock/log_entry.h"
#include "mock/matcher.h"
#include "mock/pass_through.h"
#include "mock/response_choice.h"
#include "records/mock_records.h"
#include "records/result_records.h"
#include "runtime/runtime.h"

namespace quorvelin::mock {

// Whether the response's body is read from its file (a file body with a path) instead of `body`.
bool reads_body_file(const MockResponse& response);

// One configuration as requests use it: the records, plus the routes and rule expressions
// compiled once, when the configuration arrives. Never changed after it is made, but for the
// body previews that the log makes once each, when it first needs them.
struct ServerSnapshot {
  MockServerConfig config;
  RouteTable routes;  // refers into `config`
  RegexCache regexes;
  // The log previews of the responses whose body is sent as configured (no template, no file).
  std::unordered_map<const MockResponse*, FixedBodyPreview> fixedPreviews;

  // Null when `response` (of `config`) has no fixed body.
  const FixedBodyPreview* fixed_preview(const MockResponse& response) const {
    auto found = fixedPreviews.find(&response);
    return found == fixedPreviews.end() ? nullptr : &found->second;
  }
};

std::shared_ptr<const ServerSnapshot> make_snapshot(MockServerConfig config);

// Where the log entries of answered requests go, as their JSON text. An entry is built only when
// `listened` says someone takes it now (empty: always).
struct LogSink {
  std::function<bool()> listened;
  std::function<void(std::string entry_json)> deliver;
};

struct MockServerState {
  MockServerState(std::shared_ptr<const ServerSnapshot> snapshot, PassThroughClient client,
                  LogSink sink, Runtime& runtime)
      : config(std::move(snapshot)),
        passThroughClient(std::move(client)),
        logSink(std::move(sink)),
        runtime(runtime) {}

  // First, so that it goes last: a large collection hands the freed memory back when it goes,
  // and by then the configuration's copy of its seed text has gone too.
  CrudCollections crudCollections;
  PoisonableMutex<std::shared_ptr<const ServerSnapshot>> config;
  SequenceCounters sequenceCounters;
  const PassThroughClient passThroughClient;
  const LogSink logSink;
  Runtime& runtime;
  const std::shared_ptr<BodyBudget> bodyBudget = std::make_shared<BodyBudget>();
};

// The current snapshot; an all-default configuration when the lock is poisoned.
std::shared_ptr<const ServerSnapshot> current_snapshot(MockServerState& state);

// Installs a new snapshot; a poisoned lock drops it silently.
void replace_config(MockServerState& state, MockServerConfig config);

// Empties the sequence counters and the CRUD collections (each unless poisoned).
void reset_server_state(MockServerState& state);

}  // namespace quorvelin::mock
