#pragma once
// The script sandbox's worker as the build embedded it, for the tests that ask a carrier for it.

#include <string>

#include "config/embedded_assets.h"

namespace quorvelin::testing {

// "/assets/scriptSandbox.worker-<hash>.js", or empty when the embedded interface has none
// (a build made before the interface was).
inline std::string embedded_script_worker() {
  for (const auto& asset : config::embedded_assets())
    if (asset.path.starts_with("assets/scriptSandbox.worker-") && asset.path.ends_with(".js"))
      return "/" + std::string(asset.path);
  return "";
}

}  // namespace quorvelin::testing
