#pragma once
// The compiled-in application context the shell runs with.

#include <string>

#include "core/expected.h"

namespace quorvelin {

struct AppContext {
  std::string identifier;
  std::string product_name;
  std::string version;
};

// Reads only compiled-in data.
Expected<AppContext> build_app_context();

}  // namespace quorvelin
