#pragma once
// Commands of the intercepting proxy and its certificate authority's files.

#include <cstdint>
#include <string>

#include "proxy/proxy_handle.h"
#include "records/http_records.h"
#include "records/reply.h"
#include "shell/app_handle.h"

namespace quorvelin::commands {

void start_proxy_server(ProxyConfig config, AppHandle& app, proxy::ProxyHandle& proxy, Reply reply);
void stop_proxy_server(proxy::ProxyHandle& proxy, Reply reply);
void get_proxy_state(AppHandle& app, proxy::ProxyHandle& proxy, Reply reply);
void get_session_detail(std::string session_id, proxy::ProxyHandle& proxy, Reply reply);
void clear_proxy_sessions(proxy::ProxyHandle& proxy, Reply reply);
void get_ca_cert_path(AppHandle& app, Reply reply);

}  // namespace quorvelin::commands
