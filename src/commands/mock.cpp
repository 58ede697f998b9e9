#include "commands/mock.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <exception>

#include "json/writer.h"
#include "mock/server.h"
#include "mock/store.h"
#include "records/result_records.h"
#include "runtime/use_nothrow.h"

namespace quorvelin::commands {

namespace asio = boost::asio;

namespace {

constexpr std::string_view kLogEvent = "mock://log";

// How long a restart on the same port waits for the old listener to let the port go.
constexpr auto kPortReleaseWait = std::chrono::seconds(2);
constexpr auto kPortReleasePoll = std::chrono::milliseconds(5);

asio::awaitable<void> wait_for_listener_close(const std::shared_ptr<std::atomic<bool>>& closed) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  const auto deadline = std::chrono::steady_clock::now() + kPortReleaseWait;
  while (!closed->load() && std::chrono::steady_clock::now() < deadline) {
    timer.expires_after(kPortReleasePoll);
    co_await timer.async_wait(use_nothrow);
  }
}

asio::awaitable<void> start_server_task(MockServerConfig config, AppHandle& app,
                                        mock::MockRegistry& registry, Reply reply) {
  const std::string id = config.id;
  std::unique_ptr<mock::RunningMockServer> older;
  {
    auto servers = registry.servers.lock();
    if (!servers) {
      reply.reject(kPoisonedLock);
      co_return;
    }
    if (auto entry = (*servers)->extract(id)) older = std::move(entry.mapped());
  }
  if (older) {
    auto closed = older->listenerClosed;
    const bool same_port = config.port != 0 && config.port == older->port;
    older.reset();  // tells it to stop
    if (same_port) co_await wait_for_listener_close(closed);
  }

  mock::LogSink sink{
      [&app] { return app.listens(kLogEvent); },
      [&app](std::string entry_json) { app.emit(kLogEvent, std::move(entry_json)); }};
  auto started = co_await mock::start_server(std::move(config), std::move(sink), app.runtime());
  if (!started) {
    reply.reject(started.error());
    co_return;
  }
  std::unique_ptr<mock::RunningMockServer> server = std::move(*started);
  MockServerStatus status = mock::build_mock_server_status(id, *server);

  std::unique_ptr<mock::RunningMockServer> displaced;
  {
    auto servers = registry.servers.lock();
    if (!servers) {
      reply.reject(kPoisonedLock);
      co_return;  // the new server goes with this frame and stops
    }
    auto& slot = (**servers)[id];
    displaced = std::exchange(slot, std::move(server));
  }
  reply.resolve(mock_server_status_to_json(status));
}

// Runs `action` on the entry under `id`, if any, while the registry is locked.
template <class Action>
void with_server(mock::MockRegistry& registry, const std::string& id, Reply& reply, Action action) {
  auto servers = registry.servers.lock();
  if (!servers) {
    reply.reject(kPoisonedLock);
    return;
  }
  auto entry = (*servers)->find(id);
  if (entry != (*servers)->end()) action(*entry->second);
  reply.resolve_null();
}

template <class Work>
void on_blocking_pool(AppHandle& app, Reply reply, Work work) {
  app.runtime().spawn_blocking([reply = std::move(reply), work = std::move(work)]() mutable {
    try {
      work(reply);
    } catch (const std::exception&) {
      reply.reject("background task failed");
    }
  });
}

}  // namespace

void start_mock_server(MockServerConfig config, AppHandle& app, mock::MockRegistry& registry,
                       Reply reply) {
  asio::co_spawn(app.runtime().executor(),
                 start_server_task(std::move(config), app, registry, std::move(reply)),
                 asio::detached);
}

void stop_mock_server(std::string id, mock::MockRegistry& registry, Reply reply) {
  std::unique_ptr<mock::RunningMockServer> stopped;
  {
    auto servers = registry.servers.lock();
    if (!servers) {
      reply.reject(kPoisonedLock);
      return;
    }
    if (auto entry = (*servers)->extract(id)) stopped = std::move(entry.mapped());
  }
  stopped.reset();
  reply.resolve_null();
}

void update_mock_server(MockServerConfig config, mock::MockRegistry& registry, Reply reply) {
  const std::string id = config.id;
  with_server(registry, id, reply, [&](mock::RunningMockServer& server) {
    mock::replace_config(*server.state, std::move(config));
  });
}

void reset_mock_server_state(std::string id, mock::MockRegistry& registry, Reply reply) {
  with_server(registry, id, reply,
              [](mock::RunningMockServer& server) { mock::reset_server_state(*server.state); });
}

void get_mock_servers_status(mock::MockRegistry& registry, Reply reply) {
  std::vector<MockServerStatus> statuses;
  {
    auto servers = registry.servers.lock();
    if (!servers) {
      reply.reject(kPoisonedLock);
      return;
    }
    for (const auto& [id, server] : **servers)
      statuses.push_back(mock::build_mock_server_status(id, *server));
  }
  reply.resolve(mock_server_status_list_to_json(statuses));
}

void load_mock_store(AppHandle& app, Reply reply) {
  auto folder = app.app_data_dir();
  if (!folder) {
    reply.reject("unknown path");
    return;
  }
  on_blocking_pool(app, std::move(reply), [folder = *folder](Reply& answer) {
    auto text = mock::load_store(folder);
    if (!text) return answer.reject(text.error());
    if (!*text) return answer.resolve_null();
    answer.resolve_text_in_place(std::move(**text));
  });
}

void save_mock_store(std::string data, AppHandle& app, Reply reply) {
  auto folder = app.app_data_dir();
  if (!folder) {
    reply.reject("unknown path");
    return;
  }
  on_blocking_pool(app, std::move(reply),
                   [folder = *folder, data = std::move(data)](Reply& answer) {
                     auto saved = mock::save_store(folder, data);
                     if (!saved) return answer.reject(saved.error());
                     answer.resolve_null();
                   });
}

}  // namespace quorvelin::commands
