#include "commands/proxy.h"

#include "commands/not_available.h"

namespace quorvelin::commands {

void start_proxy_server(ProxyConfig, AppHandle&, ProxyHandle&, Reply reply) {
  not_available("start_proxy_server", reply);
}
void stop_proxy_server(ProxyHandle&, Reply reply) { not_available("stop_proxy_server", reply); }
void get_proxy_state(AppHandle&, ProxyHandle&, Reply reply) {
  not_available("get_proxy_state", reply);
}
void get_session_detail(std::string, ProxyHandle&, Reply reply) {
  not_available("get_session_detail", reply);
}
void clear_proxy_sessions(ProxyHandle&, Reply reply) {
  not_available("clear_proxy_sessions", reply);
}
void get_ca_cert_path(AppHandle&, Reply reply) { not_available("get_ca_cert_path", reply); }
void install_ca_certificate(AppHandle&, Reply reply) {
  not_available("install_ca_certificate", reply);
}
void uninstall_ca_certificate(AppHandle&, Reply reply) {
  not_available("uninstall_ca_certificate", reply);
}
void set_system_proxy(bool, std::uint16_t, Reply reply) {
  not_available("set_system_proxy", reply);
}
void get_system_proxy_state(Reply reply) { not_available("get_system_proxy_state", reply); }

}  // namespace quorvelin::commands
