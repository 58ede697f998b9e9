#include "commands/system_proxy.h"

#include "platform/system_settings/ca_install.h"
#include "platform/system_settings/system_proxy.h"
#include "proxy/certificate_authority.h"
#include "records/result_records.h"

namespace quorvelin::commands {
namespace {

using RootStoreStep = Expected<void> (*)(const std::filesystem::path& app_data_dir);

// Both answer true or an error text, never false.
void change_root_store(AppHandle& app, RootStoreStep step, Reply& reply) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return reply.reject("Failed to get app data dir: " + data_dir.error());
  if (auto changed = step(*data_dir); !changed) return reply.reject(changed.error());
  reply.resolve_bool(true);
}

Expected<void> install(const std::filesystem::path& app_data_dir) {
  // Only so that both files exist: the store gets what they hold.
  if (auto authority = proxy::load_or_generate_ca(app_data_dir); !authority)
    return authority.failure();
  const proxy::CaPaths paths = proxy::ca_paths(app_data_dir);
  return system_settings::install_ca_certificate(paths.certificate, paths.key);
}

Expected<void> uninstall(const std::filesystem::path& app_data_dir) {
  return system_settings::uninstall_ca_certificate(proxy::ca_paths(app_data_dir).certificate);
}

}  // namespace

void install_ca_certificate(AppHandle& app, Reply reply) {
  change_root_store(app, install, reply);
}

void uninstall_ca_certificate(AppHandle& app, Reply reply) {
  change_root_store(app, uninstall, reply);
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
