#pragma once
// The compiled-in application context the shell runs with: identity, the one window, the
// features' settings, the cloud service's address and the embedded interface.

#include <string>

#include "core/expected.h"

namespace quorvelin {

struct WindowConfig {
  std::string label;  // the permissions name it
  std::string url;    // "index.html" opens the asset root
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool maximized = false;
  bool decorations = true;
  bool file_drop = true;  // off: dropped files reach the page as ordinary drag-and-drop events
};

struct UpdaterConfig {
  std::string endpoint;  // the release description's address
  std::string pubkey;    // Base64 of a minisign public-key file
};

struct AppContext {
  std::string identifier;
  std::string product_name;
  std::string version;
  std::string description;
  WindowConfig window;
  UpdaterConfig updater;
  std::string api_base_url;  // the cloud service, handed to the interface
  // The assistant's language-model providers, handed to the interface the same way.
  std::string gemini_api_url;
  std::string openrouter_api_url;
  std::string deepseek_api_url;
};

// Compiled-in values; the settings QUORVELIN_UPDATE_ENDPOINT, QUORVELIN_UPDATE_PUBKEY,
// QUORVELIN_API_URL, QUORVELIN_GEMINI_API_URL, QUORVELIN_OPENROUTER_API_URL and
// QUORVELIN_DEEPSEEK_API_URL replace their defaults when set and not empty.
Expected<AppContext> build_app_context();

}  // namespace quorvelin
