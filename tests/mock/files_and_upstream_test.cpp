// File bodies, pass-through to a recording upstream, and the mock store.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "mock_test_support.h"
#include "support/temp_folder.h"
#include "text/ascii.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs mock servers over real HTTP connections and drives the mock store through the back end's
// commands. The server tests start a server from a JSON configuration, send requests to the port
// they get back, and compare the answer with what an upstream on the loopback recorded. The store
// tests save and load with the data home pointed at a temporary folder, then look at what is left
// on disk. Several tests change environment variables or limits of the whole process, so the order
// of setting, starting and undoing them matters.
Json file_response(const std::string& id, const std::string& path, bool templating = false) {
  Json reply = response(id, 200, "");
  reply["bodyType"] = "file";
  reply["filePath"] = path;
  reply["templating"] = templating;
  return reply;
}

TEST(MockFiles, BodiesFromFiles) {
  TempFolder folder;
  // The content looks like a template, and its route has templating on. It must come back
  // unrendered, because templating applies to the file's path and not to its bytes.
  folder.write("data.json", "{{not rendered}}");
  folder.write("empty.txt", "");
  fs::create_directory(folder.path() / "sub");
  const std::string root = folder.path().string();
  HeadlessBackend backend;
  // Route t's path has a space at each end and a parameter. A request for /t/data.json renders it
  // to the folder's data.json with spaces around it, so it is found only if the rendered path is
  // trimmed.
  std::uint16_t port = start_server(
      backend, Json{{"id", "files"},
                    {"routes",
                     {route("t", "GET", "/t/:name",
                            file_response("t", " " + root + "/{{request.params.name}} ", true)),
                      route("e", "GET", "/empty", file_response("e", root + "/empty.txt")),
                      route("d", "GET", "/dir", file_response("d", root + "/sub")),
                      route("m", "GET", "/missing", file_response("m", root + "/missing.json")),
                      route("up", "GET", "/up/:name",
                            file_response("up", root + "/sub/{{request.params.name}}", true))}}});

  HttpResult rendered = http_get(base_url(port) + "/t/data.json");
  EXPECT_EQ(rendered.status, 200);
  EXPECT_EQ(rendered.body, "{{not rendered}}");
  EXPECT_EQ(rendered.header("content-type"), "application/json");

  HttpResult empty = http_get(base_url(port) + "/empty");
  EXPECT_EQ(empty.status, 200);
  // An empty file is still a 200, but it carries no content type at all, despite its .txt name.
  EXPECT_EQ(empty.headers.count("content-type"), 0u);

  // The reason is compared as a prefix. Two of the cases end right after the colon, so the wording
  // that follows is left open.
  struct Case {
    const char* path;
    std::string reason;
  };
  // In the last case %2F decodes to a slash, which makes the path root/sub/../data.json. That
  // names the data.json written above, so the 500 shows that the path is refused and not that the
  // file is missing.
  const Case failures[] = {
      {"/dir", "Could not read file '" + root + "/sub': not a regular file"},
      {"/missing", "Could not read file '" + root + "/missing.json': "},
      {"/up/..%2Fdata.json", "Could not read file '" + root + "/sub/../data.json': "},
  };
  for (const auto& c : failures) {
    HttpResult failed = http_get(base_url(port) + c.path);
    EXPECT_EQ(failed.status, 500) << c.path;
    Json body = Json::parse(failed.body);
    EXPECT_TRUE(std::string(body["error"]).starts_with(c.reason)) << body["error"];
  }
}

TEST(MockPassThrough, ForwardsFilteredHeadersAndPassesAnswersOn) {
  // The upstream answers with a redirect, so a transfer that followed it would not end in the 302
  // and the body "moved" checked below.
  RecordingUpstream upstream(
      "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nX-Up: 1\r\nContent-Length: 5\r\n"
      "Connection: close\r\n\r\nmoved");
  HeadlessBackend backend;
  // The target has spaces around it and two slashes at its end. Joined with /api/users?page=2 it
  // must still give a request line with a single leading slash.
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "p"},
           {"cors", true},
           {"proxyEnabled", true},
           {"proxyTarget", " http://127.0.0.1:" + std::to_string(upstream.port()) + "// "}});
  HttpCall call;
  call.method = "POST";
  call.url = base_url(port) + "/api/users?page=2";
  // The first header must reach the upstream. The other two concern only the connection between
  // this client and the mock server, and must be dropped.
  call.headers = {"X-Custom: yes", "Accept-Encoding: gzip", "Connection: keep-alive"};
  call.body = "payload";
  HttpResult result = http_call(call);
  EXPECT_EQ(result.status, 302);
  EXPECT_EQ(result.header("location"), "/elsewhere");
  EXPECT_EQ(result.header("x-up"), "1");
  EXPECT_EQ(result.body, "moved");
  // The upstream's answer has no such header, so it can only come from the mock server's own
  // "cors" setting.
  EXPECT_EQ(result.header("access-control-allow-origin"), "*");

  auto requests = upstream.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request_line, "POST /api/users?page=2 HTTP/1.1");
  EXPECT_EQ(requests[0].body, "payload");
  // Compares names byte for byte, so X-Custom must arrive in the very spelling it was sent in.
  auto has = [&](const std::string& name) {
    for (const auto& [key, value] : requests[0].headers)
      if (key == name) return true;
    return false;
  };
  EXPECT_TRUE(has("X-Custom"));
  EXPECT_FALSE(has("Accept-Encoding"));
  EXPECT_FALSE(has("Connection"));

  auto log = backend.wait_event("mock://log", 5s);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->value()["outcome"], "proxied");
}

TEST(MockPassThrough, ContentTypeGoesOnAsItCame) {
  RecordingUpstream upstream("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend, Json{{"id", "p"},
                    {"proxyEnabled", true},
                    {"proxyTarget", "http://127.0.0.1:" + std::to_string(upstream.port())}});
  // The requests are written out as raw bytes, so that no HTTP client can add a content type of
  // its own. Each Content-Length has to fit its body: 3 for "a=b" and 2 for "{}".
  const std::string requests[] = {
      "POST /none HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\na=b",
      "POST /json HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 2\r\n\r\n{}",
      "DELETE /empty HTTP/1.1\r\nHost: x\r\n\r\n",
  };
  for (const std::string& request : requests) {
    RawClient client(port);
    client.send(request);
    // Waiting for the blank line that ends the answer's head keeps the requests one after another.
    // The checks below pick them by position, so they need this order.
    client.read_until([](const std::string& b) { return b.find("\r\n\r\n") != std::string::npos; });
  }
  auto seen = upstream.requests();
  ASSERT_EQ(seen.size(), 3u);
  // Collects every value and not just the first, so a doubled header fails the comparison as a
  // missing one does. Names are lowered first because HTTP ignores their case.
  auto content_types = [](const RecordingUpstream::Request& request) {
    std::vector<std::string> found;
    for (const auto& [name, value] : request.headers)
      if (text::ascii_lower(name) == "content-type") found.push_back(value);
    return found;
  };
  EXPECT_EQ(seen[0].body, "a=b");
  EXPECT_EQ(content_types(seen[0]), std::vector<std::string>{});
  EXPECT_EQ(content_types(seen[1]), std::vector<std::string>{"application/json"});
  EXPECT_EQ(content_types(seen[2]), std::vector<std::string>{});
}

TEST(MockPassThrough, UnreachableAndSelfTargetsAnswer502) {
  HeadlessBackend backend;
  // The test relies on nothing listening at this port for as long as it runs.
  const std::string dead = "http://127.0.0.1:" + std::to_string(unused_port());
  std::uint16_t port =
      start_server(backend, Json{{"id", "dead"}, {"proxyEnabled", true}, {"proxyTarget", dead}});
  HttpResult result = http_get(base_url(port) + "/x");
  EXPECT_EQ(result.status, 502);
  std::string error = Json::parse(result.body)["error"];
  // The message names the full URL that was tried, path included. Only its beginning is compared,
  // as the rest describes the failed transfer.
  EXPECT_TRUE(error.starts_with("Proxy to " + dead + "/x failed: ")) << error;
  auto log = backend.wait_event("mock://log", 5s);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->value()["outcome"], "error");

  // The port is fixed in the configuration because the target has to name the server's own port
  // before the server starts. Forwarding to itself would make each request cause another, so the
  // server must answer 502 instead.
  Json self{{"id", "self"}, {"proxyEnabled", true}, {"port", unused_port()}};
  self["proxyTarget"] = "http://localhost:" + std::to_string(self["port"].get<int>());
  std::uint16_t self_port = start_server(backend, self);
  HttpResult looped = http_get(base_url(self_port) + "/loop");
  EXPECT_EQ(looped.status, 502);
}

TEST(MockPassThrough, SlowTargetsHoldNoWorkers) {
  SilentUpstream silent;
  TempFolder folder;
  folder.write("data.json", "{}");
  HeadlessBackend backend;
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "slow"},
           {"proxyEnabled", true},
           {"proxyTarget", "http://127.0.0.1:" + std::to_string(silent.port())},
           {"routes",
            {route("f", "GET", "/file", file_response("f", (folder.path() / "data.json")))}}});
  // More waiting pass-through requests than the blocking pool has threads.
  std::vector<std::thread> waiting;
  for (int i = 0; i < 24; ++i)
    waiting.emplace_back([&] {
      HttpCall call;
      call.url = base_url(port) + "/waits";
      call.timeout = 2500ms;
      // Status 0 means that no answer came: the silent upstream never replies, and the client
      // gives up after 2.5 seconds.
      EXPECT_EQ(http_call(call).status, 0);
    });
  // The pause lets the waiting requests reach the server first. The file request then starts at
  // about 0.3 s and must end within 1.5 s, so by about 1.8 s. The waiting clients hold on until
  // about 2.5 s, so a worker freed by their leaving cannot explain a pass.
  std::this_thread::sleep_for(300ms);
  const auto start = std::chrono::steady_clock::now();
  HttpCall file;
  file.url = base_url(port) + "/file";
  file.timeout = 2000ms;
  EXPECT_EQ(http_call(file).status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  // The threads use the local port by reference, and destroying a std::thread that was not joined
  // ends the process.
  for (auto& thread : waiting) thread.join();
  // The clients gave up; their transfers end and the server stops cleanly.
  EXPECT_TRUE(backend.invoke("stop_mock_server", Json{{"id", "slow"}}).ok);
}

// Points the back end's PowerShell at the tests' stand-in, whose registry holds `internet`.
class StandInInternetSettings {
 public:
  // Must be made before the server whose settings it supplies. The variables belong to the whole
  // process, so two of these objects at once would overwrite each other.
  explicit StandInInternetSettings(const Json& internet) {
    ::setenv("QUORVELIN_POWERSHELL", QUORVELIN_SOURCE_DIR "/tests/powershell_standin/powershell",
             1);
    ::setenv("QUORVELIN_STANDIN_STATE", folder_.path().c_str(), 1);
    set(internet);
  }
  // Clears the variables instead of putting earlier values back. The folder is a member and goes
  // only after this body has run, so the variables never name a deleted folder.
  ~StandInInternetSettings() {
    ::unsetenv("QUORVELIN_POWERSHELL");
    ::unsetenv("QUORVELIN_STANDIN_STATE");
  }
  // Writes the whole state anew on each call, so a value left out of `internet` is gone afterwards
  // and not kept from the call before.
  void set(const Json& internet) const {
    Json registry{
        {"HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", internet}};
    folder_.write("state.json", Json{{"registry", registry}}.dump());
  }

 private:
  TempFolder folder_;
};

// The body "via" tells an answer that came through a proxy from one that came directly.
constexpr const char* kProxyAnswer =
    "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nvia";

TEST(MockPassThrough, EnvironmentProxyIsReadWhenTheServerStarts) {
  RecordingUpstream proxy(kProxyAnswer);
  HeadlessBackend backend;
  ::setenv("HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  // The variable is set only while the server starts and is gone before the request, so "via"
  // shows that the value was kept from the start. Names under .invalid never resolve, so a direct
  // connection could not succeed.
  std::uint16_t port = start_server(
      backend,
      Json{{"id", "proxied"}, {"proxyEnabled", true}, {"proxyTarget", "http://upstream.invalid"}});
  ::unsetenv("HTTP_PROXY");
  HttpResult result = http_get(base_url(port) + "/through");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "via");
  auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  // A client gives an HTTP proxy the full URL in the request line, not just the path. This shows
  // that the request was sent as a proxy request.
  EXPECT_EQ(requests[0].request_line, "GET http://upstream.invalid/through HTTP/1.1");
}

TEST(MockPassThrough, InternetSettingsProxyIsReadWhenTheServerStarts) {
  RecordingUpstream first(kProxyAnswer);
  RecordingUpstream second(kProxyAnswer);
  RecordingUpstream direct(
      "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect");
  // The exemption 127.* covers the direct upstream's address, while upstream.invalid fits none of
  // the entries and goes through the proxy.
  auto proxy_at = [](const RecordingUpstream& proxy) {
    return Json{{"ProxyEnable", 1},
                {"ProxyServer", "127.0.0.1:" + std::to_string(proxy.port())},
                {"ProxyOverride", "localhost;127.*;*.local;<local>"}};
  };
  StandInInternetSettings settings(proxy_at(first));
  HeadlessBackend backend;
  Json config{{"id", "system"}, {"proxyEnabled", true}, {"proxyTarget", "http://upstream.invalid"}};
  std::uint16_t port = start_server(backend, config);

  // Changed settings reach a running server only when it starts again.
  settings.set(proxy_at(second));
  EXPECT_EQ(http_get(base_url(port) + "/one").body, "via");
  // The update keeps the id and changes only the target, so the running server goes on with the
  // proxy settings it read at its start, exemptions included.
  Json update = config;
  update["proxyTarget"] = "http://127.0.0.1:" + std::to_string(direct.port());
  ASSERT_TRUE(backend.invoke("update_mock_server", Json{{"config", update}}).ok);
  EXPECT_EQ(http_get(base_url(port) + "/local").body, "direct") << "127.* is exempt";
  ASSERT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(first.requests()[0].request_line, "GET http://upstream.invalid/one HTTP/1.1");
  EXPECT_EQ(direct.requests().size(), 1u);

  // Starting the same id again reads the settings anew, so /two reaches the second proxy, which
  // was set long before but not used until now.
  std::uint16_t restarted = start_server(backend, config);
  EXPECT_EQ(http_get(base_url(restarted) + "/two").body, "via");
  ASSERT_EQ(second.requests().size(), 1u);
  EXPECT_EQ(second.requests()[0].request_line, "GET http://upstream.invalid/two HTTP/1.1");

  // ProxyServer still names a live proxy, and the exemptions are removed. The direct answer can
  // then come only from ProxyEnable being 0, not from 127.* matching.
  Json switched_off = proxy_at(first);
  switched_off["ProxyEnable"] = 0;
  switched_off.erase("ProxyOverride");
  settings.set(switched_off);
  std::uint16_t off = start_server(backend, update);
  EXPECT_EQ(http_get(base_url(off) + "/three").body, "direct");
  // The direct upstream has seen /local and /three, and the first proxy still only /one.
  EXPECT_EQ(direct.requests().size(), 2u);
  EXPECT_EQ(first.requests().size(), 1u);
}

// GoogleTest makes a new fixture for each test, so each one begins with an empty data home of its
// own.
class MockStore : public ::testing::Test {
 protected:
  MockStore() {
    // The value is copied at once, because the setenv below may invalidate the pointer that getenv
    // returned.
    const char* previous = std::getenv("XDG_DATA_HOME");
    if (previous) previous_ = previous;
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  ~MockStore() override {
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  // Only names the folder and does not create it. A test that puts files there before the first
  // save has to make it itself.
  fs::path data_dir() const { return folder_.path() / "invalid.tolvaro.quorvelin"; }

  TempFolder folder_;
  // Empty when the variable was not set, which the destructor keeps apart from a variable set to
  // an empty text.
  std::optional<std::string> previous_;
};

TEST_F(MockStore, RoundTripAndFirstStart) {
  HeadlessBackend backend;
  // With nothing saved yet, loading gives null and not an error, and it must not create the folder
  // as a side effect.
  EXPECT_EQ(backend.invoke("load_mock_store").json, "null");
  EXPECT_FALSE(fs::exists(data_dir()));
  // The store keeps the text as it is, whether or not it is JSON. The empty text comes last: it
  // must replace the one before and load as an empty string, not as null.
  for (const std::string& text :
       {std::string(R"({"version":1,"servers":[]})"), std::string("not json ☃"), std::string()}) {
    ASSERT_TRUE(backend.invoke("save_mock_store", Json{{"data", text}}).ok);
    auto loaded = backend.invoke("load_mock_store");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.value(), text);
  }
  struct stat info {};
  ASSERT_EQ(::stat((data_dir() / "mock-servers.json").c_str(), &info), 0);
  // The mask leaves out the file type bits of st_mode. Only the owner may read and write the file,
  // and only the owner may enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(data_dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(MockStore, BadFilesAreErrors) {
  HeadlessBackend backend;
  fs::create_directories(data_dir());
  // The bytes FF and FE occur nowhere in valid UTF-8, so the load must fail instead of returning
  // altered text.
  std::ofstream(data_dir() / "mock-servers.json", std::ios::binary) << "\xff\xfe";
  auto invalid = backend.invoke("load_mock_store");
  EXPECT_FALSE(invalid.ok);
  EXPECT_EQ(invalid.error(), "stream did not contain valid UTF-8");

  fs::remove(data_dir() / "mock-servers.json");
  fs::create_directory(data_dir() / "mock-servers.json");
  auto folder = backend.invoke("load_mock_store");
  EXPECT_FALSE(folder.ok);
  EXPECT_FALSE(folder.error().empty());
  auto save = backend.invoke("save_mock_store", Json{{"data", "x"}});
  EXPECT_FALSE(save.ok) << "a rename over a folder fails";

  // A FIFO would hold a reading open until some writer came.
  fs::remove(data_dir() / "mock-servers.json");
  ASSERT_EQ(::mkfifo((data_dir() / "mock-servers.json").c_str(), 0600), 0);
  auto fifo = backend.invoke("load_mock_store", Json::object(), 5s);
  EXPECT_FALSE(fifo.ok);
  EXPECT_EQ(fifo.error(), "not a regular file");
}

// What a save leaves in the folder besides the store itself.
std::vector<std::string> other_files(const fs::path& folder) {
  std::vector<std::string> names;
  // The order of directory entries is unspecified. The callers do not depend on it, since they
  // compare with an empty list.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != "mock-servers.json") names.push_back(entry.path().filename());
  return names;
}

TEST_F(MockStore, LinksAtTheOldTemporaryNameAreNeitherFollowedNorInTheWay) {
  HeadlessBackend backend;
  fs::create_directories(data_dir());
  const fs::path elsewhere = folder_.path() / "elsewhere.txt";
  std::ofstream(elsewhere) << "untouched";
  // A save that wrote through this fixed name would follow the link and overwrite elsewhere.txt.
  const fs::path link = data_dir() / "mock-servers.json.tmp";
  fs::create_symlink(elsewhere, link);
  ASSERT_TRUE(backend.invoke("save_mock_store", Json{{"data", "saved"}}).ok);
  EXPECT_EQ(backend.invoke("load_mock_store").value(), "saved");
  std::ifstream kept(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "untouched");
  // Removes the link itself and leaves its target alone.
  fs::remove(link);
  fs::create_symlink(link, link);  // a link to itself: "Too many levels of symbolic links"
  EXPECT_TRUE(backend.invoke("save_mock_store", Json{{"data", "again"}}).ok);
  fs::remove(link);
  // The test has removed its own link by now, so whatever is listed here was left by a save.
  EXPECT_EQ(other_files(data_dir()), std::vector<std::string>{});
}

// The file-size limit stands in for a full disk: writes past it fail (EFBIG) instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit returns
    // EFBIG instead, so this has to come before the limit is lowered.
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit is lowered. An unprivileged process could not raise the hard limit again
    // in the destructor.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the constructor in reverse, so the limit is lifted before the signal can end the
  // process again.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  void (*previous_signal_)(int) = nullptr;
};

TEST_F(MockStore, AFailedWriteLeavesTheStoreAndNoTemporaryFile) {
  HeadlessBackend backend;
  ASSERT_TRUE(backend.invoke("save_mock_store", Json{{"data", "before"}}).ok);
  {
    // The 100,000 bytes to save go well past the limit of 4096. The inner block lifts the limit
    // before the store is read again.
    FileSizeLimit limit(4096);
    auto save = backend.invoke("save_mock_store", Json{{"data", std::string(100'000, 'x')}});
    EXPECT_FALSE(save.ok);
    EXPECT_EQ(save.error(), std::strerror(EFBIG));
  }
  // The earlier text must survive whole, so a save may not cut or overwrite the store before the
  // new text is completely written.
  EXPECT_EQ(backend.invoke("load_mock_store").value(), "before");
  EXPECT_EQ(other_files(data_dir()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvelin::testing
