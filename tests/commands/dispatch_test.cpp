#include <gtest/gtest.h>

#include <future>

#include "support/headless_backend.h"
#include "websocket/connection_map.h"

namespace quorvelin {
namespace {

using testing::HeadlessBackend;

TEST(CommandDispatch, NamesAreMatchedExactly) {
  HeadlessBackend backend;
  for (const char* name : {"WS_SEND", "ws_send ", "ws-send", "Updates_enabled", "updates-enabled",
                           "", "x", "get_mock_servers_status_", "plugin:unknown|thing"}) {
    auto answer = backend.invoke(name);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
  }
}

TEST(CommandDispatch, EveryCommandIsKnown) {
  // Each of the 23 either works or answers its own error; none is unknown to the dispatcher.
  HeadlessBackend backend;
  const char* names[] = {"execute_http_request",
                         "cancel_http_request",
                         "ws_connect",
                         "ws_send",
                         "ws_disconnect",
                         "start_proxy_server",
                         "stop_proxy_server",
                         "get_proxy_state",
                         "get_session_detail",
                         "clear_proxy_sessions",
                         "get_ca_cert_path",
                         "install_ca_certificate",
                         "uninstall_ca_certificate",
                         "set_system_proxy",
                         "get_system_proxy_state",
                         "start_mock_server",
                         "stop_mock_server",
                         "update_mock_server",
                         "reset_mock_server_state",
                         "get_mock_servers_status",
                         "load_mock_store",
                         "save_mock_store",
                         "updates_enabled"};
  for (const char* name : names) {
    auto answer = backend.invoke(name, Json::object());
    EXPECT_EQ(answer.error().find("not found"), std::string::npos) << name << ": " << answer.json;
  }
}

TEST(CommandArguments, ErrorTexts) {
  HeadlessBackend backend;
  struct Case {
    const char* command;
    const char* arguments;
    const char* error;
  };
  const Case cases[] = {
      {"cancel_http_request", "{}",
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "missing required key requestId"},
      {"cancel_http_request", R"({"request_id":"x","RequestId":"x"})",
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "missing required key requestId"},
      {"stop_mock_server", R"({"id":null})",
       "invalid args `id` for command `stop_mock_server`: invalid type: null, expected a string"},
      {"stop_mock_server", R"({"id":5})",
       "invalid args `id` for command `stop_mock_server`: invalid type: integer `5`, expected a "
       "string"},
      {"get_session_detail", R"({"sessionId":{}})",
       "invalid args `sessionId` for command `get_session_detail`: invalid type: map, expected a "
       "string"},
      {"set_system_proxy", R"({"enable":true,"port":70000})",
       "invalid args `port` for command `set_system_proxy`: invalid value: integer `70000`, "
       "expected u16"},
      {"set_system_proxy", R"({"enable":true,"port":-1})",
       "invalid args `port` for command `set_system_proxy`: invalid value: integer `-1`, expected "
       "u16"},
      {"set_system_proxy", R"({"enable":true,"port":8080.5})",
       "invalid args `port` for command `set_system_proxy`: invalid type: floating point "
       "`8080.5`, expected u16"},
      {"set_system_proxy", R"({"enable":true,"port":"8080"})",
       "invalid args `port` for command `set_system_proxy`: invalid type: string \"8080\", "
       "expected u16"},
      {"set_system_proxy", R"({"enable":"yes","port":1})",
       "invalid args `enable` for command `set_system_proxy`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"start_mock_server", R"({"config":"{\"id\":\"a\"}"})",
       "invalid args `config` for command `start_mock_server`: invalid type: string "
       "\"{\\\"id\\\":\\\"a\\\"}\", expected struct MockServerConfig"},
      {"start_proxy_server", R"({"config":{"port":1}})",
       "invalid args `config` for command `start_proxy_server`: missing field `enableHttps`"},
      {"execute_http_request", R"({"request":{}})",
       "invalid args `request` for command `execute_http_request`: missing field `id`"},
      {"ws_connect", R"({"connectionId":"c","url":"ws://127.0.0.1:1/","headers":null})",
       "invalid args `headers` for command `ws_connect`: invalid type: null, expected a sequence"},
      {"ws_connect", R"({"connectionId":"c","url":"ws://127.0.0.1:1/"})",
       "invalid args `headers` for command `ws_connect`: command ws_connect missing required key "
       "headers"},
      {"ws_connect", R"({"connectionId":"c","url":"ws://127.0.0.1:1/","headers":["a"]})",
       "invalid args `headers` for command `ws_connect`: invalid type: string \"a\", expected "
       "struct WsHeader"},
      // Both missing: the first parameter is named.
      {"ws_send", "{}",
       "invalid args `connectionId` for command `ws_send`: command ws_send missing required key "
       "connectionId"},
      // Arguments that are not an object make every key missing.
      {"ws_disconnect", "[]",
       "invalid args `connectionId` for command `ws_disconnect`: command ws_disconnect missing "
       "required key connectionId"},
      {"save_mock_store", "null",
       "invalid args `data` for command `save_mock_store`: command save_mock_store missing "
       "required key data"},
  };
  for (const auto& c : cases) {
    auto answer = backend.invoke(c.command, Json::parse(c.arguments));
    EXPECT_FALSE(answer.ok) << c.command << " " << c.arguments;
    EXPECT_EQ(answer.error(), c.error) << c.command << " " << c.arguments;
  }
}

TEST(CommandArguments, ABytePayloadIsNamedInTheError) {
  HeadlessBackend backend;
  auto answer = backend.invoke("ws_send", RawPayload{1, 2, 3});
  EXPECT_EQ(answer.error(),
            "invalid args `connectionId` for command `ws_send`: command ws_send expected a value "
            "for key connectionId but the IPC call used a bytes payload");
}

TEST(CommandArguments, CommandsWithoutJsonParametersIgnoreWhatTheCallCarries) {
  HeadlessBackend backend;
  for (const char* arguments : {"[1,2]", "null", R"({"anything":1})"}) {
    auto answer = backend.invoke("updates_enabled", Json::parse(arguments));
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, "true");  // a test program is not an installed package
  }
}

TEST(WsCommands, SendAndDisconnectThroughTheConnectionMap) {
  HeadlessBackend backend;
  auto send = [&](const char* id) {
    return backend.invoke("ws_send", Json{{"connectionId", id}, {"message", "hi \"there\""}});
  };
  EXPECT_EQ(send("never").error(), "Not connected");
  EXPECT_EQ(backend.invoke("ws_disconnect", Json{{"connectionId", "never"}}).json, "null");

  auto channel = std::make_shared<websocket::CommandChannel>();
  {
    auto entries = backend.app().state<websocket::WsConnectionMap>().entries.lock();
    (*entries)->emplace("c1", channel);
  }
  // While the connection is still being opened, nothing can be sent on it.
  EXPECT_EQ(send("c1").error(), "Not connected");
  ASSERT_TRUE(channel->open(nullptr));
  auto queued = send("c1");
  EXPECT_TRUE(queued.ok);
  EXPECT_EQ(queued.json, "null");
  auto command = channel->try_receive();
  ASSERT_TRUE(command);
  EXPECT_EQ(std::get<websocket::Send>(*command).text, "hi \"there\"");

  // Two disconnects before the connection takes them queue two closes.
  EXPECT_EQ(backend.invoke("ws_disconnect", Json{{"connectionId", "c1"}}).json, "null");
  EXPECT_EQ(backend.invoke("ws_disconnect", Json{{"connectionId", "c1"}}).json, "null");
  EXPECT_TRUE(std::holds_alternative<websocket::Close>(*channel->try_receive()));
  EXPECT_TRUE(std::holds_alternative<websocket::Close>(*channel->try_receive()));

  // A connection that is ending keeps its entry until it removes it.
  channel->close();
  EXPECT_EQ(send("c1").error(), "Connection is closing");
  EXPECT_EQ(backend.invoke("ws_disconnect", Json{{"connectionId", "c1"}}).json, "null");
  EXPECT_FALSE(channel->try_receive());
  {
    auto entries = backend.app().state<websocket::WsConnectionMap>().entries.lock();
    (*entries)->erase("c1");
  }
  EXPECT_EQ(send("c1").error(), "Not connected");
}

TEST(WsCommands, APoisonedMapStillAnswers) {
  HeadlessBackend backend;
  backend.app().state<websocket::WsConnectionMap>().entries.poison();
  EXPECT_EQ(backend.invoke("ws_send", Json{{"connectionId", "c"}, {"message", "m"}}).error(),
            "poisoned lock: another task failed inside");
  auto disconnect = backend.invoke("ws_disconnect", Json{{"connectionId", "c"}});
  EXPECT_TRUE(disconnect.ok);
  EXPECT_EQ(disconnect.json, "null");
}

TEST(CommandDispatch, TasksRunAlongsideEachOther) {
  HeadlessBackend backend;
  // Many calls in flight at once are all answered, each exactly once.
  std::vector<std::future<testing::Answer>> answers;
  for (int i = 0; i < 50; ++i)
    answers.push_back(std::async(
        std::launch::async, [&] { return backend.invoke("cancel_http_request", Json::object()); }));
  for (auto& answer : answers) EXPECT_FALSE(answer.get().ok);
}

}  // namespace
}  // namespace quorvelin
