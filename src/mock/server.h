#pragma once
// Starting one mock server: bind its listener, build its shared state, and run its accept loop.

#include <boost/asio/awaitable.hpp>
#include <memory>

#include "core/expected.h"
#include "mock/registry.h"
#include "mock/server_state.h"
#include "records/mock_records.h"
#include "runtime/runtime.h"

namespace quorvelin::mock {

// Binds at once; the proxy settings of the pass-through client are read on the blocking pool.
boost::asio::awaitable<Expected<std::unique_ptr<RunningMockServer>>> start_server(
    MockServerConfig config, LogSink sink, Runtime& runtime);

}  // namespace quorvelin::mock
