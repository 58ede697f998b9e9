#include "commands/system_proxy.h"

#include "platform/system_settings/system_proxy.h"
#include "proxy/ca_install.h"
#include "records/result_records.h"

namespace quorvelin::commands {
namespace {

using InstallStep = Expected<void> (*)(const std::filesystem::path&);

// Both answer true or an error text, never false.
void change_root_store(AppHandle& app, InstallStep step, Reply& reply) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return reply.reject("Failed to get app data dir: " + data_dir.error());
  if (auto changed = step(*data_dir); !changed) return reply.reject(changed.error());
  reply.resolve_bool(true);
}

}  // namespace

void install_ca_certificate(AppHandle& app, Reply reply) {
  change_root_store(app, proxy::install_ca_certificate, reply);
}

void uninstall_ca_certificate(AppHandle& app, Reply reply) {
  change_root_store(app, proxy::uninstall_ca_certificate, reply);
}

void set_system_proxy(bool enable, std::uint16_t port, Reply reply) {
  if (auto applied = system_settings::apply_system_proxy(enable, port); !applied)
    return reply.reject(applied.error());
  reply.resolve_null();
}

void get_system_proxy_state(Reply reply) {
  auto state = system_settings::read_system_proxy();
  if (!state) return reply.reject(state.error());
  reply.resolve(system_proxy_state_to_json(*state));
}

}  // namespace quorvelin::commands
