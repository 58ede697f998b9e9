#include <gtest/gtest.h>

#include "standin.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

using testing::HeadlessBackend;
using testing::StandIn;

class SystemProxyCommands : public ::testing::Test {
 protected:
  testing::Answer set(bool enable, int port) {
    return backend_.invoke("set_system_proxy", Json{{"enable", enable}, {"port", port}});
  }
  Json get() {
    auto answer = backend_.invoke("get_system_proxy_state");
    EXPECT_TRUE(answer.ok) << answer.error();
    return answer.ok ? answer.value() : Json();
  }

  static std::string proxy_key() {
    return "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  }

  StandIn standin_;  // before the back end, so its settings are in place when threads start
  HeadlessBackend backend_;
};

TEST_F(SystemProxyCommands, SwitchingOnWritesEveryPlaceAndReadsBack) {
  standin_.admin(true);
  auto answer = set(true, 8888);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.json, "null");

  EXPECT_EQ(standin_.internet_settings(),
            (Json{{"ProxyEnable", 1},
                  {"ProxyServer", "localhost:8888"},
                  {"ProxyOverride", "localhost;127.*;*.local;<local>"}}));
  EXPECT_EQ(standin_.user_env(), (Json{{"HTTP_PROXY", "http://localhost:8888"},
                                       {"HTTPS_PROXY", "http://localhost:8888"},
                                       {"NO_PROXY", "localhost,127.*,*.local"}}));
  EXPECT_EQ(standin_.state()["winhttp"],
            (Json{{"server", "localhost:8888"}, {"bypass", "localhost;127.*;*.local;<local>"}}));
  EXPECT_EQ(get(), (Json{{"enabled", true}, {"localPort", 8888}}));
}

TEST_F(SystemProxyCommands, SwitchingOffKeepsServerAndOverrideAndRemovesTheVariables) {
  standin_.admin(true);
  ASSERT_TRUE(set(true, 9000).ok);
  Json state = standin_.state();
  state["user_env"]["NO_PROXY"] = "set by someone else";
  standin_.set_state(state);

  auto answer = set(false, 1);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(standin_.internet_settings(),
            (Json{{"ProxyEnable", 0},
                  {"ProxyServer", "localhost:9000"},
                  {"ProxyOverride", "localhost;127.*;*.local;<local>"}}));
  EXPECT_EQ(standin_.user_env(), Json::object());
  EXPECT_TRUE(standin_.state()["winhttp"].is_null());
  EXPECT_EQ(get(), (Json{{"enabled", false}, {"localPort", nullptr}}));
}

TEST_F(SystemProxyCommands, WithoutAdministratorRightsOnlyWinHttpStaysAsItWas) {
  standin_.set_state(Json{{"winhttp", {{"server", "corp:3128"}, {"bypass", ""}}}});
  ASSERT_TRUE(set(true, 8888).ok);
  EXPECT_EQ(standin_.internet_settings()["ProxyEnable"], 1);
  EXPECT_EQ(standin_.user_env()["HTTP_PROXY"], "http://localhost:8888");
  EXPECT_EQ(standin_.state()["winhttp"]["server"], "corp:3128");
  ASSERT_TRUE(set(false, 8888).ok);
  EXPECT_EQ(standin_.state()["winhttp"]["server"], "corp:3128");
}

TEST_F(SystemProxyCommands, ReadsWindowsLineEndsAndBadBytesAndAMissingKey) {
  EXPECT_EQ(get(), (Json{{"enabled", false}, {"localPort", nullptr}}));  // no key at all

  ASSERT_TRUE(set(true, 8080).ok);
  standin_.crlf(true);
  standin_.garble(true);
  EXPECT_EQ(get(), (Json{{"enabled", true}, {"localPort", 8080}}));

  Json state = standin_.state();
  state["registry"][proxy_key()]["ProxyServer"] = "proxy.corp:8080";
  standin_.set_state(state);
  EXPECT_EQ(get(), (Json{{"enabled", true}, {"localPort", nullptr}}));
}

TEST_F(SystemProxyCommands, AFailingScriptReportsItsErrorOutputUntrimmed) {
  standin_.fail_with("Access denied");
  standin_.garble(true);
  auto answer = set(true, 8888);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(),
            "Failed to set system proxy: \xEF\xBF\xBD\xEF\xBF\xBD "
            "bad\xEF\xBF\xBD\nAccess denied\n");
  // Reading ignores the status and finds nothing.
  EXPECT_EQ(get(), (Json{{"enabled", false}, {"localPort", nullptr}}));
}

TEST_F(SystemProxyCommands, MissingPowerShellAnswersItsOwnText) {
  standin_.point_at((standin_.folder() / "absent").string());
  for (auto answer : {set(true, 8888), backend_.invoke("get_system_proxy_state")}) {
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error().rfind("Failed to run PowerShell: ", 0), 0u) << answer.error();
  }
}

TEST_F(SystemProxyCommands, BadArgumentsAreRejectedBeforeAnythingRuns) {
  EXPECT_FALSE(backend_.invoke("set_system_proxy", Json{{"enable", true}, {"port", 70000}}).ok);
  EXPECT_FALSE(backend_.invoke("set_system_proxy", Json{{"port", 8888}}).ok);
  EXPECT_TRUE(standin_.calls().empty());
}

}  // namespace
}  // namespace quorvelin
