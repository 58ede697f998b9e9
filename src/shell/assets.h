#pragma once
// Serving the embedded interface: a page path is looked up with the fallbacks that let a page
// reloaded on a client-side route still receive the interface, then decompressed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/embedded_assets.h"
#include "core/expected.h"

namespace quorvelin {

struct ServedAsset {
  std::string path;  // the asset chosen, without the leading "/"
  std::string content_type;
  std::string body;
  std::optional<std::string> fallback_note;  // the log line when a fallback was taken
  // Response headers beyond the content type that this asset must be sent with.
  std::vector<std::pair<std::string, std::string>> headers;
};

// The script sandbox's worker ("assets/scriptSandbox.worker-<hash>.js") is sent with a policy
// of its own, so no user script can reach the network; every other asset goes without one.
inline constexpr std::string_view kScriptWorkerPolicy =
    "default-src 'none'; script-src 'self' 'unsafe-eval'";

// `request_path` is the URL's path ("/", "/settings/members", "/assets/index-abc.js"), its
// percent-escapes still in place. Fails only when not even "index.html" exists.
Expected<ServedAsset> serve_asset(std::string_view request_path);

// The same over another asset set.
using AssetFinder = std::function<const config::EmbeddedAsset*(std::string_view path)>;
Expected<ServedAsset> serve_asset(std::string_view request_path, const AssetFinder& find);

// The content type that a file name's extension calls for.
std::string_view content_type_for(std::string_view path);

}  // namespace quorvelin
