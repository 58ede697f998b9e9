/*
 * Looks up interface files by request path, decompresses them and checks the content type, headers
 * and fallback that go with each. Most tests build a small compressed set in memory and hand its
 * lookup function to the serving code, which then works on that set instead of the embedded one.
 * The last test leaves the lookup out and so runs against the interface compiled into the program.
 * A set has to outlive the finder taken from it.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/embedded_assets.h"
#include "shell/assets.h"

namespace quorvelin {
namespace {

// A small asset set of our own, compressed as the build compresses the interface.
class AssetSet {
 public:
  // Stores one file under its path. Adding the same path again rewrites the entry and rebuilds its
  // asset, because the asset refers to the entry's own strings.
  void add(const std::string& path, const std::string& content) {
    Entry& entry = entries_[path];
    entry.path = path;
    // The encoder uses `size` in both directions: it goes in as the room available and comes back
    // as the number of bytes written. The buffer therefore starts at the worst case and is cut to
    // the real length afterwards.
    std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
    entry.compressed.resize(size);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                          reinterpret_cast<const uint8_t*>(content.data()), &size,
                          reinterpret_cast<uint8_t*>(entry.compressed.data()));
    entry.compressed.resize(size);
    // This must come after the last resize, since the asset keeps a bare pointer and length into
    // the buffer. Changing `compressed` later without rebuilding the asset would leave both stale.
    entry.asset = {entry.path, reinterpret_cast<const unsigned char*>(entry.compressed.data()),
                   entry.compressed.size(), content.size()};
  }

  // The returned function captures `this` and hands out pointers into the map, so both are valid
  // only while the set exists. A path that was not added gives a null pointer, which is what sets
  // off the fallbacks.
  AssetFinder finder() const {
    return [this](std::string_view path) -> const config::EmbeddedAsset* {
      auto found = entries_.find(std::string(path));
      return found == entries_.end() ? nullptr : &found->second.asset;
    };
  }

 private:
  // The asset points into the two strings beside it, so a copied Entry would still refer to the
  // strings of the one it was copied from.
  struct Entry {
    std::string path, compressed;
    config::EmbeddedAsset asset;
  };
  std::map<std::string, Entry> entries_;  // nodes never move, so the views stay valid
};

TEST(Assets, FallbackTable) {
  AssetSet set;
  set.add("index.html", "<html>root</html>");
  set.add("about.html", "about page");
  set.add("docs/index.html", "docs page");
  set.add("assets/app.js", "console.log(1)");

  struct Case {
    const char* request;
    const char* served;
    const char* note;  // empty: no fallback taken
  };
  // The rows cover an exact hit, a page found by adding .html, a folder's index page, and the root
  // page as the last resort. Asking for the root itself counts as no fallback. In the last row %2E
  // is decoded to a dot before the lookup, so the script is found directly.
  const Case cases[] = {
      {"/", "index.html", ""},
      {"", "index.html", ""},
      {"/assets/app.js", "assets/app.js", ""},
      {"/about", "about.html", "Asset `about` not found; fallback to about.html"},
      {"/docs", "docs/index.html", "Asset `docs` not found; fallback to docs/index.html"},
      {"/settings/members", "index.html",
       "Asset `settings/members` not found; fallback to index.html"},
      {"/assets/app%2Ejs", "assets/app.js", ""},
  };
  for (const Case& c : cases) {
    auto served = serve_asset(c.request, set.finder());
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
    EXPECT_EQ(served->fallback_note.value_or(""), c.note) << c.request;
  }
  auto script = serve_asset("/assets/app.js", set.finder());
  EXPECT_EQ(script->body, "console.log(1)");
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_EQ(serve_asset("/", set.finder())->body, "<html>root</html>");
}

TEST(Assets, WithoutAnIndexPageAMissingPathFails) {
  AssetSet set;
  set.add("app.js", "1");
  auto served = serve_asset("/nothing", set.finder());
  ASSERT_FALSE(served);
  // The message names the path that was asked for, without its leading slash, and not the fallback
  // names tried after it.
  EXPECT_EQ(served.error(), "Asset `nothing` not found");
}

TEST(Assets, DamagedDataIsAnErrorNotGarbage) {
  static const unsigned char kJunk[] = {1, 2, 3, 4, 5};
  // The entry claims 100 bytes of content but holds five bytes that do not decompress. The finder
  // returns it for whatever path it is given, so the failure comes from decoding and not from the
  // lookup.
  config::EmbeddedAsset junk{"index.html", kJunk, sizeof kJunk, 100};
  auto served = serve_asset("/", [&](std::string_view) { return &junk; });
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error(), "embedded asset `index.html` is damaged");
}

// Only the script worker, chosen by its own name, carries a policy; the pages carry none.
TEST(Assets, OnlyTheScriptWorkerHasItsOwnPolicy) {
  // The near misses each break one part of the rule: no `.worker-` in the name, an ending after
  // .js, a further slash, or a place outside assets/.
  AssetSet set;
  set.add("index.html", "<html></html>");
  set.add("assets/scriptSandbox.worker-DfiIRFX1.js", "self.onmessage = null");
  set.add("assets/scriptSandbox-CSlYyPeR.js", "export {}");
  set.add("assets/scriptSandbox.worker-x.js.map", "{}");
  set.add("assets/scriptSandbox.worker-a/b.js", "1");
  set.add("scriptSandbox.worker-DfiIRFX1.js", "1");

  const std::pair<const char*, bool> cases[] = {
      {"/assets/scriptSandbox.worker-DfiIRFX1.js", true},
      {"/assets/scriptSandbox.worker-DfiIRFX1.js?v=1", false},  // a query is no asset name
      {"/assets/scriptSandbox%2Eworker-DfiIRFX1.js", true},
      {"/assets/scriptSandbox-CSlYyPeR.js", false},
      {"/assets/scriptSandbox.worker-x.js.map", false},
      {"/assets/scriptSandbox.worker-a/b.js", false},
      {"/scriptSandbox.worker-DfiIRFX1.js", false},
      {"/assets/scriptSandbox.worker-missing.js", false},  // falls back to the page
      {"/", false},
  };
  // A request that falls back gets the page without the policy even though its path looks like a
  // worker's, so the headers follow the asset found and not the name asked for.
  for (const auto& [request, has_policy] : cases) {
    auto served = serve_asset(request, set.finder());
    ASSERT_TRUE(served) << request;
    if (has_policy) {
      ASSERT_EQ(served->headers.size(), 1u) << request;
      EXPECT_EQ(served->headers[0].first, "Content-Security-Policy");
      EXPECT_EQ(served->headers[0].second, "default-src 'none'; script-src 'self' 'unsafe-eval'");
    } else {
      EXPECT_TRUE(served->headers.empty()) << request;
    }
  }
}

TEST(Assets, ContentTypeByFileName) {
  // Case is ignored in the extension, as icon.PNG shows. The dot in folder.d/file belongs to the
  // folder, so that file has no extension and gets the general binary type.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html"},
      {"assets/index-BwXeHwaX.js", "text/javascript"},
      {"assets/index-CjNDpmoP.css", "text/css"},
      {"logo/quorvelin-square.svg", "image/svg+xml"},
      {"assets/geist-latin.woff2", "font/woff2"},
      {"assets/jetbrains-mono-latin-400.woff", "font/woff"},
      {"icon.PNG", "image/png"},
      {"data.json", "application/json"},
      {"LICENSE", "application/octet-stream"},
      {"folder.d/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

// The interface compiled into this program: every file can be found and decompressed.
TEST(Assets, EmbeddedInterfaceIsComplete) {
  auto assets = config::embedded_assets();
  ASSERT_FALSE(assets.empty());
  ASSERT_NE(config::find_embedded_asset("index.html"), nullptr);
  for (const config::EmbeddedAsset& asset : assets) {
    // Comparing addresses and not contents means that a path listed twice would fail for one of
    // its two entries.
    EXPECT_EQ(config::find_embedded_asset(asset.path), &asset) << asset.path;
    auto served = serve_asset("/" + std::string(asset.path));
    ASSERT_TRUE(served) << asset.path;
    EXPECT_EQ(served->body.size(), asset.original_size);
    // Without this check a failed lookup could pass unnoticed, because a missing path is still
    // served as the index page.
    EXPECT_FALSE(served->fallback_note);
  }
  EXPECT_EQ(config::find_embedded_asset("no/such/file.js"), nullptr);
  auto root = serve_asset("/");
  ASSERT_TRUE(root);
  EXPECT_NE(root->body.find("<title>Quorvelin</title>"), std::string::npos);
}

}  // namespace
}  // namespace quorvelin
