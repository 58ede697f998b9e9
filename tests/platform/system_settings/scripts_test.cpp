// The scripts exactly as Windows must receive them, and the parsing of what they print.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system_settings/ca_install.h"
#include "platform/system_settings/system_proxy.h"

namespace quorvelin::system_settings {
namespace {

const std::string kPath = "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

TEST(SystemProxyScripts, SwitchingOnIsThreeLinesJoinedByLineFeedAnd13Spaces) {
  EXPECT_EQ(enable_system_proxy_script(8888),
            "$p = '" + kPath +
                "'; Set-ItemProperty -Path $p -Name ProxyEnable -Value 1; Set-ItemProperty -Path "
                "$p -Name ProxyServer -Value 'localhost:8888'; Set-ItemProperty -Path $p -Name "
                "ProxyOverride -Value 'localhost;127.*;*.local;<local>'; # --- User env vars "
                "(persisted across reboots, picked up by new processes) ---\n             "
                "[Environment]::SetEnvironmentVariable('HTTP_PROXY',  'http://localhost:8888', "
                "'User'); [Environment]::SetEnvironmentVariable('HTTPS_PROXY', "
                "'http://localhost:8888', 'User'); "
                "[Environment]::SetEnvironmentVariable('NO_PROXY',    'localhost,127.*,*.local', "
                "'User'); # --- WinHTTP (best-effort; fails silently without elevation) ---\n"
                "             try { netsh winhttp set proxy 'localhost:8888' "
                "'localhost;127.*;*.local;<local>' | Out-Null } catch {}");
}

TEST(SystemProxyScripts, SwitchingOffAndReading) {
  EXPECT_EQ(disable_system_proxy_script(),
            "Set-ItemProperty -Path '" + kPath +
                "' -Name ProxyEnable -Value 0; # --- User env vars ---\n             "
                "[Environment]::SetEnvironmentVariable('HTTP_PROXY',  $null, 'User'); "
                "[Environment]::SetEnvironmentVariable('HTTPS_PROXY', $null, 'User'); "
                "[Environment]::SetEnvironmentVariable('NO_PROXY',    $null, 'User'); # --- "
                "WinHTTP (best-effort) ---\n             try { netsh winhttp reset proxy | "
                "Out-Null } catch {}");
  EXPECT_EQ(read_system_proxy_script(),
            "$p = Get-ItemProperty -Path '" + kPath +
                "'; Write-Output ('enable=' + $p.ProxyEnable); Write-Output ('server=' + "
                "$p.ProxyServer)");
}

TEST(CertificateScripts, PathsAreEscapedInsideTheirLiterals) {
  const std::filesystem::path certificate =
      "/home/o'brien/\xE2\x80\x99"
      "data/proxy/ca.pem";
  const std::string escaped =
      "/home/o''brien/\xE2\x80\x99\xE2\x80\x99"
      "data/proxy/ca.pem";
  EXPECT_EQ(install_script(certificate),
            "try {\r\n$null = Import-Certificate -FilePath '" + escaped +
                "' -CertStoreLocation Cert:\\LocalMachine\\Root\r\n} catch {\r\ncertutil.exe -f "
                "-addstore Root '" +
                escaped + "' | Out-Null\r\n}\r\n");
  EXPECT_EQ(install_launch_command("/tmp/it's here/q.ps1"),
            "Start-Process powershell -ArgumentList "
            "@('-NoProfile','-NonInteractive','-ExecutionPolicy','Bypass','-File','\"/tmp/it''s "
            "here/q.ps1\"') -Verb RunAs -Wait");
  EXPECT_EQ(thumbprint_script(certificate),
            "(New-Object System.Security.Cryptography.X509Certificates.X509Certificate2 '" +
                escaped + "').Thumbprint");
  EXPECT_EQ(removal_script("AB12"),
            "Start-Process certutil -ArgumentList '-delstore','root','AB12' -Verb RunAs -Wait");
  EXPECT_EQ(kInstalledCountScript,
            "(Get-ChildItem Cert:\\LocalMachine\\Root | Where-Object { $_.Subject -like "
            "'*Quorvelin Proxy CA*' } | Measure-Object).Count");
  EXPECT_EQ(thumbprint_count_script("AB12"),
            "(Get-ChildItem Cert:\\LocalMachine\\Root | Where-Object { $_.Thumbprint -eq 'AB12' "
            "} | Measure-Object).Count");
}

TEST(ParseLocalProxyPort, AcceptsOnlyThisMachineWithAValidPort) {
  struct Case {
    const char* address;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"localhost:8888", 8888},
      {"LocalHost:8888", 8888},
      {"127.0.0.1:8888", 8888},
      {"http://localhost:8888/", 8888},
      {"https://localhost:8888", 8888},
      {"http://https://localhost:8888", 8888},
      {"localhost:8888///", 8888},
      {"  localhost:+8888 \t", 8888},
      {"localhost:0", 0},
      {"localhost:65535", 65535},
      {"localhost", std::nullopt},
      {"localhost:", std::nullopt},
      {"localhost:+", std::nullopt},
      {"127.0.0.2:8888", std::nullopt},
      {"10.0.0.1:8080", std::nullopt},
      {"localhost:65536", std::nullopt},
      {"localhost:99999999999999999999", std::nullopt},
      {"localhost:-1", std::nullopt},
      {"localhost: 8888", std::nullopt},
      {"localhost:88a8", std::nullopt},
      {"HTTP://localhost:8888", std::nullopt},
      {"http=localhost:8888;https=localhost:8888", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(system_settings::parse_local_proxy_port(c.address), c.port) << c.address;
}

TEST(ParseSystemProxyOutput, LastLineWinsAndAnythingButOneIsOff) {
  struct Case {
    std::string output;
    bool enabled;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"enable=1\nserver=localhost:8888\n", true, 8888},
      {"enable=1\r\nserver=localhost:8888\r\n", true, 8888},
      {"enable= 1 \nserver= 127.0.0.1:9000 ", true, 9000},
      {"enable=0\nserver=localhost:8888\n", false, std::nullopt},
      {"enable=\nserver=\n", false, std::nullopt},
      {"enable=1\nserver=proxy.corp:8080\n", true, std::nullopt},
      {"enable=1\nenable=0\nserver=localhost:1\n", false, std::nullopt},
      {"enable=0\nenable=1\nserver=localhost:1\nserver=localhost:2\n", true, 2},
      {"\xff\xfe\nenable=1\nserver=localhost:8888\xff\n", true, std::nullopt},
      {"noise\nENABLE=1\n", false, std::nullopt},
      {"enable=11\n", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const SystemProxyState state = system_settings::parse_system_proxy_output(c.output);
    EXPECT_EQ(state.enabled, c.enabled) << c.output;
    EXPECT_EQ(state.localPort, c.port) << c.output;
  }
}

TEST(ParseCertificateCount, DecimalWithOptionalPlus) {
  struct Case {
    const char* output;
    std::optional<std::uint32_t> count;
  };
  const Case cases[] = {
      {"1\r\n", 1}, {"0\n", 0},         {" +2 ", 2}, {"4294967295", 4294967295u},
      {"", {}},     {"4294967296", {}}, {"-1", {}},  {"one", {}},
      {"1 2", {}},  {"+", {}},          {"++1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_certificate_count(c.output), c.count) << c.output;
}

}  // namespace
}  // namespace quorvelin::system_settings
