#include "commands/proxy.h"

#include <string>

#include "platform/system_settings/ca_install.h"
#include "proxy/certificate_authority.h"
#include "proxy/server.h"
#include "records/result_records.h"

namespace quorvelin::commands {
namespace {

// Whether the authority sits in the machine's root store. Asked with no lock held: it runs
// PowerShell.
bool ca_installed(AppHandle& app) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return false;
  const proxy::CaPaths paths = proxy::ca_paths(*data_dir);
  return system_settings::is_ca_installed(paths.certificate, paths.key);
}

}  // namespace

void start_proxy_server(ProxyConfig config, AppHandle& app, proxy::ProxyHandle& proxy,
                        Reply reply) {
  std::lock_guard starting(proxy.start_mutex);
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    if (**running) return reply.reject("Proxy is already running");
  }
  auto data_dir = app.app_data_dir();
  if (!data_dir) return reply.reject("Failed to get app data dir: " + data_dir.error());

  auto store = std::make_shared<proxy::SessionStore>();
  auto counter = std::make_shared<proxy::SequenceCounter>();
  proxy::CaptureHandler hooks(proxy.events(app.event_emitter()), store, counter);

  auto authority = proxy::load_or_generate_ca(*data_dir);
  if (!authority) return reply.reject(authority.error());

  auto server = proxy::ProxyServer::bind(app.runtime().io(),
                                         {config.port, std::move(*authority), std::move(hooks)});
  if (!server) return reply.reject("Failed to build proxy: " + server.error());
  std::uint16_t port = (*server)->port();
  (*server)->start();

  auto run = std::make_unique<proxy::RunningProxy>(
      proxy::RunningProxy{std::move(store), std::move(counter), std::move(*server), port});
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    if (**running) return reply.reject("Proxy is already running");
    **running = std::move(run);
  }
  reply.resolve(proxy_state_to_json({true, port, 0, ca_installed(app)}));
}

void stop_proxy_server(proxy::ProxyHandle& proxy, Reply reply) {
  std::unique_ptr<proxy::RunningProxy> stopped;
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    stopped = std::move(**running);
  }
  if (!stopped) return reply.reject("Proxy is not running");
  stopped->server->stop();
  reply.resolve_null();
}

void get_proxy_state(AppHandle& app, proxy::ProxyHandle& proxy, Reply reply) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return reply.reject("Failed to get app data dir: " + data_dir.error());
  ProxyState state{false, 8888, 0, false};
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    if (const auto& run = **running) state = {true, run->port, run->store->count(), false};
  }
  state.caInstalled = ca_installed(app);
  reply.resolve(proxy_state_to_json(state));
}

void get_session_detail(std::string session_id, proxy::ProxyHandle& proxy, Reply reply) {
  std::optional<ProxySession> session;
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    if (!**running) return reply.reject("Proxy is not running");
    auto found = (**running)->store->find(session_id);
    if (!found) return reply.reject(found.error());
    session = std::move(*found);
  }
  if (!session) return reply.reject("Session not found");
  reply.resolve(session_detail_to_json(*session));
}

void clear_proxy_sessions(proxy::ProxyHandle& proxy, Reply reply) {
  {
    auto running = proxy.running.lock();
    if (!running) return reply.reject(kPoisonedLock);
    if (const auto& run = **running) {
      if (auto cleared = run->store->clear(); !cleared) return reply.reject(cleared.error());
      run->counter->reset();
    }
  }
  reply.resolve_null();
}

void get_ca_cert_path(AppHandle& app, Reply reply) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return reply.reject("Failed to get app data dir: " + data_dir.error());
  reply.resolve_text(proxy::ca_paths(*data_dir).certificate.string());
}

}  // namespace quorvelin::commands
