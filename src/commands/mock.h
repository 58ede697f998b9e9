#pragma once
// Commands of the mock server runtime and the mock store.

#include <string>

#include "mock/registry.h"
#include "records/mock_records.h"
#include "records/reply.h"
#include "shell/app_handle.h"

namespace quorvelin::commands {

void start_mock_server(MockServerConfig config, AppHandle& app, mock::MockRegistry& registry,
                       Reply reply);
void stop_mock_server(std::string id, mock::MockRegistry& registry, Reply reply);
void update_mock_server(MockServerConfig config, mock::MockRegistry& registry, Reply reply);
void reset_mock_server_state(std::string id, mock::MockRegistry& registry, Reply reply);
void get_mock_servers_status(mock::MockRegistry& registry, Reply reply);
void load_mock_store(AppHandle& app, Reply reply);
void save_mock_store(std::string data, AppHandle& app, Reply reply);

}  // namespace quorvelin::commands
