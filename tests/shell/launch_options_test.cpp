/*
 * Checks how command-line arguments become launch options and which service addresses are allowed,
 * through plain calls that share no state. Parsing yields either options or an error text, and the
 * tests compare that text exactly, so rewording a refusal means changing its row here.
 */
#include <gtest/gtest.h>

#include "shell/launch_options.h"
#include "shell/service_address.h"

namespace quorvelin {
namespace {

TEST(LaunchOptions, ServeAndPort) {
  auto none = parse_launch_options({});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->serve);
  auto serve = parse_launch_options({"--serve"});
  EXPECT_TRUE(serve->serve);
  EXPECT_FALSE(serve->port);
  // The fallback 1 differs from both expected ports, so an unset port fails here, and port 0 must
  // come back as set rather than absent.
  EXPECT_EQ(parse_launch_options({"--serve", "--port", "8123"})->port.value_or(1), 8123);
  EXPECT_EQ(parse_launch_options({"--port=0", "--serve"})->port.value_or(1), 0);
}

TEST(LaunchOptions, AutomationOnlyWhenAskedFor) {
  EXPECT_FALSE(parse_launch_options({})->automation);
  auto automation = parse_launch_options({"--automation"});
  EXPECT_TRUE(automation->automation);
  EXPECT_FALSE(automation->serve);
}

TEST(LaunchOptions, BadArgumentsAreRefusedWithAReason) {
  // 65536 is one past the largest 16-bit port, and `80x` must be refused whole rather than read as
  // 80.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--serve", "--port"}, "--port needs a number"},
      {{"--serve", "--port", "65536"}, "--port needs a number from 0 to 65535, not `65536`"},
      {{"--serve", "--port", "80x"}, "--port needs a number from 0 to 65535, not `80x`"},
      {{"--port", "80"}, "--port needs --serve"},
      {{"--verbose"},
       "unknown argument `--verbose` (usage: quorvelin [--automation | --serve [--port N]])"},
      {{"--automation", "--serve"}, "--automation drives the window, not --serve"},
  };
  for (const auto& [arguments, error] : cases) {
    auto parsed = parse_launch_options(arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), error);
  }
}

TEST(ServiceAddress, HttpsAnywhereHttpOnlyOnLoopback) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.quorvelin.invalid", true},
      {"HTTPS://api.example.invalid/v1", true},
      {"http://127.0.0.1:8080", true},
      {"http://localhost:3000/api", true},
      {"http://[::1]:9000", true},
      {"http://api.example.invalid", false},
      {"http://127.0.0.1.example.invalid", false},
      {"http://localhost@evil.invalid/", false},
      {"ftp://127.0.0.1/", false},
      {"https://", false},
      {"api.example.invalid", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(is_allowed_service_address(url), allowed) << url;
}

}  // namespace
}  // namespace quorvelin
