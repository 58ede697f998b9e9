#include "shell/assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

#include "config/embedded_assets.h"
#include "text/ascii.h"
#include "text/percent.h"

namespace quorvelin {
namespace {

Expected<std::string> decompressed(const config::EmbeddedAsset& asset) {
  std::string body(asset.original_size, '\0');
  std::size_t size = body.size();
  auto result = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &size,
                                        reinterpret_cast<std::uint8_t*>(body.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.original_size)
    return fail("embedded asset `" + std::string(asset.path) + "` is damaged");
  return body;
}

bool is_script_worker(std::string_view path) {
  constexpr std::string_view kPrefix = "assets/scriptSandbox.worker-", kSuffix = ".js";
  return path.size() > kPrefix.size() + kSuffix.size() && path.starts_with(kPrefix) &&
         path.ends_with(kSuffix) && path.find('/', kPrefix.size()) == std::string_view::npos;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},
  }};
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = text::ascii_lower(name.substr(dot));
    for (const auto& [suffix, type] : kTypes)
      if (extension == suffix) return type;
  }
  return "application/octet-stream";
}

Expected<ServedAsset> serve_asset(std::string_view request_path) {
  return serve_asset(request_path, config::find_embedded_asset);
}

Expected<ServedAsset> serve_asset(std::string_view request_path, const AssetFinder& find) {
  std::string path = text::percent_decode(request_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  ServedAsset served;
  const config::EmbeddedAsset* asset = find(path);
  if (!asset) {
    if ((asset = find(path + ".html"))) {
      served.fallback_note = "Asset `" + path + "` not found; fallback to " + path + ".html";
    } else if ((asset = find(path + "/index.html"))) {
      served.fallback_note = "Asset `" + path + "` not found; fallback to " + path + "/index.html";
    } else if ((asset = find("index.html"))) {
      served.fallback_note = "Asset `" + path + "` not found; fallback to index.html";
    } else {
      return fail("Asset `" + path + "` not found");
    }
  }
  auto body = decompressed(*asset);
  if (!body) return body.failure();
  served.path = std::string(asset->path);
  served.content_type = std::string(content_type_for(asset->path));
  served.body = std::move(*body);
  if (is_script_worker(served.path))
    served.headers.emplace_back("Content-Security-Policy", kScriptWorkerPolicy);
  return served;
}

}  // namespace quorvelin
