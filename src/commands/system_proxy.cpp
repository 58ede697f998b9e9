#include "commands/system_proxy.h"

#include "commands/not_available.h"

namespace quorvelin::commands {

void install_ca_certificate(AppHandle&, Reply reply) {
  not_available("install_ca_certificate", reply);
}
void uninstall_ca_certificate(AppHandle&, Reply reply) {
  not_available("uninstall_ca_certificate", reply);
}
void set_system_proxy(bool, std::uint16_t, Reply reply) { not_available("set_system_proxy", reply); }
void get_system_proxy_state(Reply reply) { not_available("get_system_proxy_state", reply); }

}  // namespace quorvelin::commands
