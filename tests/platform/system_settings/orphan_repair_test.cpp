#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>

#include "platform/system_settings/orphan_repair.h"
#include "standin.h"
#include "support/loopback_server.h"

namespace quorvelin {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using testing::StandIn;

const std::string kKey = "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// A port where something listens for as long as the test runs, and one where nothing does.
struct Ports {
  asio::io_context io;
  tcp::acceptor listener{io, {asio::ip::address_v4::loopback(), 0}};
  std::uint16_t live = listener.local_endpoint().port();
  std::uint16_t dead = testing::unused_port();
};

struct Settings {
  int enable;
  std::string server, http, https;
};

Json machine(const Settings& s) {
  Json env{{"NO_PROXY", "localhost,127.*,*.local"}};
  if (!s.http.empty()) env["HTTP_PROXY"] = s.http;
  if (!s.https.empty()) env["HTTPS_PROXY"] = s.https;
  return Json{{"registry",
               {{kKey,
                 {{"ProxyEnable", s.enable},
                  {"ProxyServer", s.server},
                  {"ProxyOverride", "localhost;127.*;*.local;<local>"}}}}},
              {"user_env", env},
              {"winhttp", {{"server", s.server}, {"bypass", "x"}}},
              {"root", Json::array()}};
}

TEST(OrphanRepair, ClearsOnlyWhatPointsAtADeadLocalPort) {
  Ports ports;
  const std::string dead = std::to_string(ports.dead), live = std::to_string(ports.live);
  const std::string clear_settings =
      "Set-ItemProperty -Path '" + kKey +
      "' -Name ProxyEnable -Value 0; try { netsh winhttp reset proxy | Out-Null } catch {}; ";
  const std::string clear_http =
      "[Environment]::SetEnvironmentVariable('HTTP_PROXY', $null, 'User'); ";
  const std::string clear_https =
      "[Environment]::SetEnvironmentVariable('HTTPS_PROXY', $null, 'User'); ";
  const std::string clear_no_proxy =
      "[Environment]::SetEnvironmentVariable('NO_PROXY', $null, 'User'); ";

  struct Case {
    const char* name;
    Settings before;
    std::string cleanup;  // empty: one run, nothing changed
  };
  const Case cases[] = {
      {"everything at a dead port",
       {1, "localhost:" + dead, "http://localhost:" + dead, "http://localhost:" + dead},
       clear_settings + clear_http + clear_https + clear_no_proxy},
      {"everything at a live port",
       {1, "localhost:" + live, "http://localhost:" + live, "http://127.0.0.1:" + live},
       ""},
      {"only HTTPS_PROXY dead",
       {1, "localhost:" + live, "http://localhost:" + live, "http://localhost:" + dead},
       clear_https},
      {"only HTTP_PROXY dead, set by another tool", {0, "", "localhost:" + dead, ""}, clear_http},
      {"switched off with a dead server", {0, "localhost:" + dead, "", ""}, ""},
      {"another host and 127.0.0.2",
       {1, "10.0.0.1:" + dead, "http://127.0.0.2:" + dead, "http://proxy.corp:" + dead},
       ""},
      {"nothing set", {0, "", "", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn standin;
    standin.admin(true);
    standin.set_state(machine(c.before));
    const Json before = standin.state();

    auto repaired = system_settings::clean_orphaned_proxy();
    ASSERT_TRUE(repaired) << repaired.error();

    const auto calls = standin.calls();
    if (c.cleanup.empty()) {
      EXPECT_EQ(calls.size(), 1u);
      EXPECT_EQ(standin.state(), before);
      continue;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["script"], c.cleanup);
    const Json after = standin.state();
    const Json settings = after["registry"][kKey];
    const bool settings_cleared = c.cleanup.starts_with(clear_settings);
    EXPECT_EQ(settings["ProxyEnable"], settings_cleared ? 0 : c.before.enable);
    EXPECT_EQ(settings["ProxyServer"], c.before.server);
    EXPECT_EQ(settings["ProxyOverride"], "localhost;127.*;*.local;<local>");
    EXPECT_EQ(after["winhttp"].is_null(), settings_cleared);
    EXPECT_EQ(after["user_env"].contains("NO_PROXY"),
              c.cleanup.find(clear_no_proxy) == std::string::npos);
  }
}

TEST(OrphanRepair, TheProbeScriptReadsAllFourSettings) {
  StandIn standin;
  ASSERT_TRUE(system_settings::clean_orphaned_proxy());
  const auto calls = standin.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["script"],
            "$p = Get-ItemProperty -Path '" + kKey +
                "'; Write-Output ('enable=' + $p.ProxyEnable); Write-Output ('server=' + "
                "$p.ProxyServer); Write-Output ('http=' + "
                "[Environment]::GetEnvironmentVariable('HTTP_PROXY', 'User')); Write-Output "
                "('https=' + [Environment]::GetEnvironmentVariable('HTTPS_PROXY', 'User'))");
}

TEST(OrphanRepair, FailuresCarryTheirTexts) {
  Ports ports;
  StandIn standin;
  standin.point_at((standin.folder() / "absent").string());
  auto missing = system_settings::clean_orphaned_proxy();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("Failed to run PowerShell: ", 0), 0u) << missing.error();

  // The probe works; the cleanup fails with bytes that are not UTF-8.
  testing::TempFolder scratch;
  standin.point_at(
      scratch
          .program("ps",
                   "#!/bin/sh\ncase \"$4\" in '$p'*) printf 'enable=1\\r\\nserver=localhost:" +
                       std::to_string(ports.dead) +
                       "\\r\\n';; *) printf 'denied\\377 ' >&2; exit 1;; esac\n")
          .string());
  auto failed = system_settings::clean_orphaned_proxy();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Failed to clean orphaned proxy: denied\xEF\xBF\xBD ");
}

}  // namespace
}  // namespace quorvelin
