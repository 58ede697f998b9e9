#include "config/app_context.h"

#include <cstdlib>
#include <string_view>

#include "platform/app_data_dir.h"

namespace quorvelin {
namespace {

constexpr std::string_view kDefaultUpdateEndpoint =
    "https://updates.quorvelin.invalid/quorvelin/public/versions/latest.json";
// A minisign public-key file, Base64. Its secret half is not part of this tree; a deployment
// that publishes updates sets QUORVELIN_UPDATE_PUBKEY to its own key.
constexpr std::string_view kDefaultUpdatePubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOTE1QjUxQjZCRDA2ODk4QgpSV1NMaVFhOXRsRm"
    "JrZDJRUXByYXFtUzhIYlFJZkZBNGhia1pHc2ZPWVMvdlhVSjhIdW9OZXU0Qgo=";
constexpr std::string_view kDefaultApiUrl = "https://api.quorvelin.invalid/api/v1";
constexpr std::string_view kDefaultGeminiApiUrl =
    "https://generativelanguage.googleapis.com/v1beta";
constexpr std::string_view kDefaultOpenRouterApiUrl = "https://openrouter.ai";
constexpr std::string_view kDefaultDeepSeekApiUrl = "https://api.deepseek.com";

std::string setting_or(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string(fallback);
}

}  // namespace

Expected<AppContext> build_app_context() {
  return AppContext{
      .identifier = std::string(platform::kApplicationIdentifier),
      .product_name = "Quorvelin",
      .version = "1.4.4",
      .description = "A HTTP Client",
      .window =
          {
              .label = "main",
              .url = "index.html",
              .title = "Quorvelin",
              .width = 1000,
              .height = 600,
              .min_width = 1000,
              .min_height = 600,
              .maximized = true,
              .decorations = false,
              .file_drop = false,
          },
      .updater =
          {
              .endpoint = setting_or("QUORVELIN_UPDATE_ENDPOINT", kDefaultUpdateEndpoint),
              .pubkey = setting_or("QUORVELIN_UPDATE_PUBKEY", kDefaultUpdatePubkey),
          },
      .api_base_url = setting_or("QUORVELIN_API_URL", kDefaultApiUrl),
      .gemini_api_url = setting_or("QUORVELIN_GEMINI_API_URL", kDefaultGeminiApiUrl),
      .openrouter_api_url = setting_or("QUORVELIN_OPENROUTER_API_URL", kDefaultOpenRouterApiUrl),
      .deepseek_api_url = setting_or("QUORVELIN_DEEPSEEK_API_URL", kDefaultDeepSeekApiUrl),
  };
}

}  // namespace quorvelin
