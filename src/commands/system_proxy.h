#pragma once
// Commands that change the machine: installing the proxy's certificate authority into the root
// store, and pointing the system proxy settings at the proxy.

#include <cstdint>

#include "records/reply.h"
#include "shell/app_handle.h"

namespace quorvelin::commands {

void install_ca_certificate(AppHandle& app, Reply reply);
void uninstall_ca_certificate(AppHandle& app, Reply reply);
void set_system_proxy(bool enable, std::uint16_t port, Reply reply);
void get_system_proxy_state(Reply reply);

}  // namespace quorvelin::commands
