#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "config/app_context.h"
#include "config/permissions.h"

namespace quorvelin {
namespace {

TEST(Permissions, TableIsSortedAndHoldsTheShellCommands) {
  auto table = config::permitted_commands();
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end());
  // 101 commands of the shell's groups, plus the outside services' addresses and protected storage.
  EXPECT_EQ(table.size(), 108u);
}

TEST(Permissions, AllowedAndRefusedNames) {
  const char* allowed[] = {
      "plugin:app|version",
      "plugin:event|listen",
      "plugin:event|unlisten",
      "plugin:window|minimize",
      "plugin:window|toggle_maximize",
      "plugin:window|close",
      "plugin:window|start_dragging",
      "plugin:process|restart",
      "plugin:shell|open",
      "plugin:updater|check",
      "plugin:updater|download_and_install",
      "plugin:app|api_base_url",
      "plugin:app|gemini_api_url",
      "plugin:app|openrouter_api_url",
      "plugin:app|deepseek_api_url",
      "plugin:secure-storage|get",
      "plugin:secure-storage|set",
      "plugin:secure-storage|delete",
  };
  for (const char* name : allowed) EXPECT_TRUE(config::is_permitted(name)) << name;
  const char* refused[] = {
      "plugin:window|set_title",
      "plugin:window|set_size",
      "plugin:window|set_position",
      "plugin:fs|read_file",
      "plugin:shell|execute",
      "plugin:app|version ",
      "plugin:APP|version",
      "plugin:",
      "plugin:app",
      "execute_http_request",
  };
  for (const char* name : refused) EXPECT_FALSE(config::is_permitted(name)) << name;
}

TEST(AppContext, CompiledInValuesAndSettings) {
  unsetenv("QUORVELIN_API_URL");
  unsetenv("QUORVELIN_UPDATE_ENDPOINT");
  unsetenv("QUORVELIN_UPDATE_PUBKEY");
  auto context = build_app_context();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->product_name, "Quorvelin");
  EXPECT_EQ(context->version, "1.4.4");
  EXPECT_EQ(context->identifier, "invalid.tolvaro.quorvelin");
  EXPECT_EQ(context->window.label, "main");
  EXPECT_EQ(context->window.min_width, 1000);
  EXPECT_EQ(context->window.min_height, 600);
  EXPECT_TRUE(context->window.maximized);
  EXPECT_FALSE(context->window.decorations);
  EXPECT_TRUE(context->updater.endpoint.starts_with("https://"));
  EXPECT_TRUE(context->updater.endpoint.ends_with("/quorvelin/public/versions/latest.json"));
  EXPECT_EQ(context->updater.pubkey.size(), 152u);
  EXPECT_EQ(context->api_base_url, "https://api.quorvelin.invalid/api/v1");

  setenv("QUORVELIN_API_URL", "http://127.0.0.1:9/api", 1);
  setenv("QUORVELIN_UPDATE_ENDPOINT", "http://127.0.0.1:9/latest.json", 1);
  setenv("QUORVELIN_UPDATE_PUBKEY", "a2V5", 1);
  context = build_app_context();
  EXPECT_EQ(context->api_base_url, "http://127.0.0.1:9/api");
  EXPECT_EQ(context->updater.endpoint, "http://127.0.0.1:9/latest.json");
  EXPECT_EQ(context->updater.pubkey, "a2V5");
  setenv("QUORVELIN_API_URL", "", 1);
  EXPECT_EQ(build_app_context()->api_base_url, "https://api.quorvelin.invalid/api/v1");
  unsetenv("QUORVELIN_API_URL");
  unsetenv("QUORVELIN_UPDATE_ENDPOINT");
  unsetenv("QUORVELIN_UPDATE_PUBKEY");
}

TEST(AppContext, LanguageModelProviderAddresses) {
  struct Provider {
    const char* setting;
    std::string AppContext::*member;
    const char* fallback;
  };
  const Provider providers[] = {
      {"QUORVELIN_GEMINI_API_URL", &AppContext::gemini_api_url,
       "https://generativelanguage.googleapis.com/v1beta"},
      {"QUORVELIN_OPENROUTER_API_URL", &AppContext::openrouter_api_url, "https://openrouter.ai"},
      {"QUORVELIN_DEEPSEEK_API_URL", &AppContext::deepseek_api_url, "https://api.deepseek.com"},
  };
  for (const auto& provider : providers) {
    unsetenv(provider.setting);
    EXPECT_EQ((*build_app_context()).*provider.member, provider.fallback) << provider.setting;
    setenv(provider.setting, "http://127.0.0.1:9/llm", 1);
    EXPECT_EQ((*build_app_context()).*provider.member, "http://127.0.0.1:9/llm")
        << provider.setting;
    setenv(provider.setting, "", 1);
    EXPECT_EQ((*build_app_context()).*provider.member, provider.fallback) << provider.setting;
    unsetenv(provider.setting);
  }
}

}  // namespace
}  // namespace quorvelin
