// The pass-through client's proxy settings: environment, Internet Settings, exemptions, choice.

#include "platform/system_settings/proxy_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvelin::system_settings {
namespace {

// Sets or clears environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name :
         {"ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",
          "NO_PROXY", "no_proxy", "REQUEST_METHOD", "QUORVELIN_POWERSHELL"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    // No PowerShell: the environment alone.
    ::setenv("QUORVELIN_POWERSHELL", "/nonexistent/powershell", 1);
    for (const auto& [name, value] : values) ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

url::Url parsed(const char* text) {
  auto result = url::parse(text);
  EXPECT_TRUE(result) << text;
  return result ? *result : url::Url{};
}

TEST(ProxySettings, EnvironmentUpperCaseBeforeLowerCase) {
  ScopedEnvironment environment{{"HTTP_PROXY", "http://proxy.one:1"},
                                {"http_proxy", "http://lower:9"},
                                {"all_proxy", "http://all:3"},
                                {"NO_PROXY", "internal"}};
  ProxySettings settings = read_proxy_settings();
  EXPECT_EQ(settings, (ProxySettings{"http://proxy.one:1", "", "http://all:3", "internal"}));
  EXPECT_EQ(proxy_for(settings, parsed("http://a.invalid/")), "http://proxy.one:1");
  EXPECT_EQ(proxy_for(settings, parsed("https://a.invalid/")), "http://all:3");
  EXPECT_EQ(proxy_for(settings, parsed("https://db.internal/")), "");
}

TEST(ProxySettings, RequestMethodMeansNoProxyAtAll) {
  ScopedEnvironment environment{{"HTTP_PROXY", "http://proxy.one:1"}, {"REQUEST_METHOD", "GET"}};
  EXPECT_EQ(read_proxy_settings(), ProxySettings{});
}

TEST(ProxySettings, InternetSettingsOutput) {
  struct Case {
    const char* output;
    bool enabled;
    const char* server;
    const char* overrides;
  };
  const Case cases[] = {
      {"enable=1\nserver=localhost:8888\noverride=localhost;127.*\n", true, "localhost:8888",
       "localhost;127.*"},
      {"enable=1\r\nserver=a:1\r\noverride=\r\n", true, "a:1", ""},
      {"enable=0\nserver=a:1\n", false, "a:1", ""},
      {"enable=\nserver=\noverride=\n", false, "", ""},
      {"enable=x1\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    InternetSettings settings = parse_internet_settings(c.output);
    EXPECT_EQ(settings.enabled, c.enabled) << c.output;
    EXPECT_EQ(settings.server, c.server) << c.output;
    EXPECT_EQ(settings.overrides, c.overrides) << c.output;
  }
}

TEST(ProxySettings, InternetSettingsFillWhatTheEnvironmentLeftOpen) {
  const InternetSettings ours{true, "localhost:8888", "localhost;127.*;*.local;<local>"};
  struct Case {
    const char* name;
    ProxySettings environment;
    InternetSettings internet;
    ProxySettings merged;
  };
  const Case cases[] = {
      {"nothing in the environment",
       {},
       ours,
       {"localhost:8888", "localhost:8888", "", "localhost,127.*,local,<local>"}},
      {"switched off", {"e:1", "", "", ""}, {false, "localhost:8888", "x"}, {"e:1", "", "", ""}},
      {"environment first", {"e:1", "", "", "mine"}, ours, {"e:1", "localhost:8888", "", "mine"}},
      {"ALL_PROXY counts as the environment's proxy",
       {"", "", "all:2", ""},
       ours,
       {"", "", "all:2", "localhost,127.*,local,<local>"}},
      {"per-scheme servers", {}, {true, "http=h:1; https=s:2;ftp=f:3", ""}, {"h:1", "s:2", "", ""}},
      {"per-scheme without https", {}, {true, "http=h:1", ""}, {"h:1", "", "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(merge_internet_settings(c.environment, c.internet), c.merged) << c.name;
}

TEST(ProxySettings, Exemptions) {
  struct Case {
    const char* list;
    const char* host;
    bool exempt;
  };
  const Case cases[] = {
      {"", "a.invalid", false},
      {"*", "anything.invalid", true},
      {"example.com", "example.com", true},
      {"example.com", "api.example.com", true},
      {".example.com", "api.example.com", true},
      {"example.com", "badexample.com", false},
      {"  Example.COM ,other", "EXAMPLE.com", true},
      {"localhost,127.*,local", "127.0.0.1", true},
      {"localhost,127.*,local", "printer.local", true},
      {"localhost,127.*,local", "128.0.0.1", false},
      {"*.corp", "a.b.corp", true},
      {"*.corp", "corp", false},
      {"10.0.0.0/8", "10.2.3.4", true},
      {"10.0.0.0/8", "11.2.3.4", false},
      {"10.0.0.0/99", "10.2.3.4", false},
      {"10.0.0.0/8", "ten.invalid", false},
      {"::1", "[::1]", true},
      {"fd00::/8", "[fd12::5]", true},
      {",,", "a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_exempt_from_proxy(c.list, c.host), c.exempt) << c.list << " / " << c.host;
}

}  // namespace
}  // namespace quorvelin::system_settings
