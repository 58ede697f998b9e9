#include "commands/dispatcher.h"

#include <array>
#include <new>
#include <optional>
#include <string_view>

#include "commands/arguments.h"
#include "commands/http_client.h"
#include "commands/mock.h"
#include "commands/proxy.h"
#include "commands/system_proxy.h"
#include "commands/websocket.h"
#include "platform/package_identity.h"

namespace quorvelin::commands {
namespace {

// Calls `body` with the decoded arguments, or answers the first failure in parameter order.
// Decoding has no effects, so decoding all before choosing the first failure changes nothing.
template <class Body, class... T>
void with_args(CommandCall& call, Body&& body, Expected<T>... args) {
  std::optional<Failure> first;
  ((first || args ? void() : void(first = args.failure())), ...);
  if (first) return call.reply.reject(first->text);
  body(std::move(*args)...);
}

void decode_ws_send(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string connection_id, std::string message) {
        auto& map = app.state<websocket::WsConnectionMap>();
        std::optional<std::string_view> error;
        {
          auto entries = map.entries.lock();
          if (!entries) {
            error = kPoisonedLock;
          } else if (auto it = (*entries)->find(connection_id); it == (*entries)->end()) {
            error = "Not connected";
          } else {
            switch (it->second->try_send(websocket::Send{std::move(message)})) {
              case websocket::Push::Queued:
                break;
              case websocket::Push::NotOpen:
                error = "Not connected";
                break;
              case websocket::Push::Closed:
                error = "Connection is closing";
                break;
            }
          }
        }
        error ? call.reply.reject(*error) : call.reply.resolve_null();
      },
      text_arg(call, "connectionId"), text_arg(call, "message"));
}

void decode_ws_disconnect(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string connection_id) {
        auto& map = app.state<websocket::WsConnectionMap>();
        {
          // A poisoned map means there is nothing we can ask to close.
          if (auto entries = map.entries.lock()) {
            if (auto it = (*entries)->find(connection_id); it != (*entries)->end())
              it->second->try_send(websocket::Close{});
          }
        }
        call.reply.resolve_null();
      },
      text_arg(call, "connectionId"));
}

void decode_updates_enabled(AppHandle&, CommandCall call) {
  call.reply.resolve_bool(platform::current_package_full_name_status() ==
                          platform::kAppModelErrorNoPackage);
}

void decode_execute_http_request(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](HttpRequest request) {
        commands::execute_http_request(app, std::move(request),
                                       app.shared_state<http::HttpCancelMap>(),
                                       std::move(call.reply));
      },
      record_arg(call, "request", http_request_from_json));
}

void decode_cancel_http_request(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string request_id) {
        commands::cancel_http_request(
            std::move(request_id), app.shared_state<http::HttpCancelMap>(), std::move(call.reply));
      },
      text_arg(call, "requestId"));
}

void decode_ws_connect(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string connection_id, std::string url, std::vector<WsHeader> headers) {
        commands::ws_connect(app, app.shared_state<websocket::WsConnectionMap>(),
                             std::move(connection_id), std::move(url), std::move(headers),
                             std::move(call.reply));
      },
      text_arg(call, "connectionId"), text_arg(call, "url"), ws_headers_arg(call));
}

void decode_start_proxy_server(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](ProxyConfig config) {
        commands::start_proxy_server(config, app, app.state<proxy::ProxyHandle>(),
                                     std::move(call.reply));
      },
      record_arg(call, "config", proxy_config_from_json));
}

void decode_stop_proxy_server(AppHandle& app, CommandCall call) {
  commands::stop_proxy_server(app.state<proxy::ProxyHandle>(), std::move(call.reply));
}

void decode_get_proxy_state(AppHandle& app, CommandCall call) {
  commands::get_proxy_state(app, app.state<proxy::ProxyHandle>(), std::move(call.reply));
}

void decode_get_session_detail(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string session_id) {
        commands::get_session_detail(std::move(session_id), app.state<proxy::ProxyHandle>(),
                                     std::move(call.reply));
      },
      text_arg(call, "sessionId"));
}

void decode_clear_proxy_sessions(AppHandle& app, CommandCall call) {
  commands::clear_proxy_sessions(app.state<proxy::ProxyHandle>(), std::move(call.reply));
}

void decode_get_ca_cert_path(AppHandle& app, CommandCall call) {
  commands::get_ca_cert_path(app, std::move(call.reply));
}

void decode_install_ca_certificate(AppHandle& app, CommandCall call) {
  commands::install_ca_certificate(app, std::move(call.reply));
}

void decode_uninstall_ca_certificate(AppHandle& app, CommandCall call) {
  commands::uninstall_ca_certificate(app, std::move(call.reply));
}

void decode_set_system_proxy(AppHandle&, CommandCall call) {
  with_args(
      call,
      [&](bool enable, std::uint16_t port) {
        commands::set_system_proxy(enable, port, std::move(call.reply));
      },
      boolean_arg(call, "enable"), port_arg(call, "port"));
}

void decode_get_system_proxy_state(AppHandle&, CommandCall call) {
  commands::get_system_proxy_state(std::move(call.reply));
}

void decode_start_mock_server(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](MockServerConfig config) {
        commands::start_mock_server(std::move(config), app, app.state<mock::MockRegistry>(),
                                    std::move(call.reply));
      },
      record_arg(call, "config", mock_server_config_from_json));
}

void decode_stop_mock_server(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string id) {
        commands::stop_mock_server(std::move(id), app.state<mock::MockRegistry>(),
                                   std::move(call.reply));
      },
      text_arg(call, "id"));
}

void decode_update_mock_server(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](MockServerConfig config) {
        commands::update_mock_server(std::move(config), app.state<mock::MockRegistry>(),
                                     std::move(call.reply));
      },
      record_arg(call, "config", mock_server_config_from_json));
}

void decode_reset_mock_server_state(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string id) {
        commands::reset_mock_server_state(std::move(id), app.state<mock::MockRegistry>(),
                                          std::move(call.reply));
      },
      text_arg(call, "id"));
}

void decode_get_mock_servers_status(AppHandle& app, CommandCall call) {
  commands::get_mock_servers_status(app.state<mock::MockRegistry>(), std::move(call.reply));
}

void decode_load_mock_store(AppHandle& app, CommandCall call) {
  commands::load_mock_store(app, std::move(call.reply));
}

void decode_save_mock_store(AppHandle& app, CommandCall call) {
  with_args(
      call,
      [&](std::string data) {
        commands::save_mock_store(std::move(data), app, std::move(call.reply));
      },
      text_arg(call, "data"));
}

// In place: the command returns at once, answered or with its work handed to a thread of its
// own, so it runs on the caller's thread. A task may block or wait: it runs on the runtime.
enum class Runs { InPlace, Task };

struct Command {
  std::string_view name;
  Runs runs;
  void (*run)(AppHandle& app, CommandCall call);
};

constexpr std::array<Command, 23> kCommands{{
    {"execute_http_request", Runs::InPlace, decode_execute_http_request},
    {"cancel_http_request", Runs::InPlace, decode_cancel_http_request},
    {"ws_connect", Runs::Task, decode_ws_connect},
    {"ws_send", Runs::InPlace, decode_ws_send},
    {"ws_disconnect", Runs::InPlace, decode_ws_disconnect},
    {"start_proxy_server", Runs::Task, decode_start_proxy_server},
    {"stop_proxy_server", Runs::Task, decode_stop_proxy_server},
    {"get_proxy_state", Runs::Task, decode_get_proxy_state},
    {"get_session_detail", Runs::Task, decode_get_session_detail},
    {"clear_proxy_sessions", Runs::Task, decode_clear_proxy_sessions},
    {"get_ca_cert_path", Runs::Task, decode_get_ca_cert_path},
    {"install_ca_certificate", Runs::Task, decode_install_ca_certificate},
    {"uninstall_ca_certificate", Runs::Task, decode_uninstall_ca_certificate},
    {"set_system_proxy", Runs::Task, decode_set_system_proxy},
    {"get_system_proxy_state", Runs::Task, decode_get_system_proxy_state},
    {"start_mock_server", Runs::Task, decode_start_mock_server},
    {"stop_mock_server", Runs::Task, decode_stop_mock_server},
    {"update_mock_server", Runs::Task, decode_update_mock_server},
    {"reset_mock_server_state", Runs::Task, decode_reset_mock_server_state},
    {"get_mock_servers_status", Runs::Task, decode_get_mock_servers_status},
    {"load_mock_store", Runs::Task, decode_load_mock_store},
    {"save_mock_store", Runs::Task, decode_save_mock_store},
    {"updates_enabled", Runs::InPlace, decode_updates_enabled},
}};

constexpr std::size_t kShortestName = 7;
constexpr std::size_t kLongestName = 24;

// Compares in place, only against names of the same length; allocates nothing.
const Command* find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const Command& command : kCommands)
    if (command.name.size() == name.size() && command.name == name) return &command;
  return nullptr;
}

}  // namespace

bool dispatch(AppHandle& app, CommandCall& call) {
  const Command* command = find_command(call.name);
  if (!command) return false;
  if (command->runs == Runs::InPlace) {
    // A failed allocation ends this call, whose reply rejects as it goes, and not the carrier
    // that called it; a task's failure ends only that task.
    try {
      command->run(app, std::move(call));
    } catch (const std::bad_alloc&) {
    }
    return true;
  }
  app.runtime().spawn(
      [&app, run = command->run, call = std::move(call)]() mutable { run(app, std::move(call)); });
  return true;
}

}  // namespace quorvelin::commands
