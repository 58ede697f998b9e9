#include "commands/mock.h"

#include "commands/not_available.h"

namespace quorvelin::commands {

void start_mock_server(MockServerConfig, AppHandle&, MockRegistry&, Reply reply) {
  not_available("start_mock_server", reply);
}
void stop_mock_server(std::string, MockRegistry&, Reply reply) {
  not_available("stop_mock_server", reply);
}
void update_mock_server(MockServerConfig, MockRegistry&, Reply reply) {
  not_available("update_mock_server", reply);
}
void reset_mock_server_state(std::string, MockRegistry&, Reply reply) {
  not_available("reset_mock_server_state", reply);
}
void get_mock_servers_status(MockRegistry&, Reply reply) {
  not_available("get_mock_servers_status", reply);
}
void load_mock_store(AppHandle&, Reply reply) { not_available("load_mock_store", reply); }
void save_mock_store(std::string, AppHandle&, Reply reply) {
  not_available("save_mock_store", reply);
}

}  // namespace quorvelin::commands
