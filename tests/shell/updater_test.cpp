// The update feature end to end: the program runs from a user-writable folder of its own, its
// update endpoint and key are its settings, and a local release server offers a package signed
// with a key made in the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "json/json.h"
#include "minisign_fixture.h"
#include "serve_process.h"
#include "support/test_server.h"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;
using testing::ServeProcess;
using testing::TestSocket;

// Bounds the pause of a held download, so a test that fails before release() does not leave a
// server thread waiting forever.
constexpr auto kHoldLimit = std::chrono::seconds(10);

// Serves fixed bodies by path; a held path sends half its body and the rest only on release().
class ReleaseServer {
 public:
  ReleaseServer()
      : server_([this](const testing::ReceivedRequest& request,
                       testing::ServerConnection& connection) { serve(request, connection); }) {}
  ~ReleaseServer() {
    // Must come before stop(): a handler may still be waiting on gate_, and would otherwise hold
    // on until kHoldLimit.
    release();
    server_.stop();
  }

  std::string url(const std::string& path) const { return server_.url(path); }
  // Replaces an earlier entry, even while the server runs; a request already being answered keeps
  // the copy it took.
  void put(const std::string& path, std::string body, bool held = false) {
    std::lock_guard lock(mutex_);
    files_[path] = {std::move(body), held};
  }
  // The release is lasting: released_ is not set back, so held paths requested later no longer
  // pause.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    gate_.notify_all();
  }

 private:
  struct File {
    std::string body;
    bool held = false;
  };

  void serve(const testing::ReceivedRequest& request, testing::ServerConnection& connection) {
    // The entry is copied under the lock and written without it, so a slow connection does not
    // block put() or release(). An unknown path leaves the copy empty and not held, which gives a
    // 404 of length 0.
    File file;
    bool found;
    {
      std::lock_guard lock(mutex_);
      auto entry = files_.find(request.target);
      found = entry != files_.end();
      if (found) file = entry->second;
    }
    std::string answer = std::string("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") +
                         "\r\nContent-Length: " + std::to_string(file.body.size()) +
                         "\r\nConnection: close\r\n\r\n";
    // Content-Length already announces the whole body, so a client given half of it sees a
    // download that has begun and must wait. A held body of 300033 bytes goes out as 150016 and
    // then 150017.
    std::size_t first = file.held ? file.body.size() / 2 : file.body.size();
    connection.write(answer + file.body.substr(0, first));
    if (file.held) {
      std::unique_lock lock(mutex_);
      // The predicate covers a release() that came before the wait as well as spurious wakeups.
      gate_.wait_for(lock, kHoldLimit, [&] { return released_; });
    }
    connection.write(std::string_view(file.body).substr(first));
  }

  std::mutex mutex_;
  std::condition_variable gate_;
  bool released_ = false;
  std::map<std::string, File> files_;
  testing::TestServer server_;  // last: its threads use the members above
};

// The program linked into a folder of its own, as a self-contained install a user can write.
class PrivateInstall {
 public:
  PrivateInstall() {
    // A folder beside the built program is normally on the same filesystem, which a hard link
    // requires.
    folder_ = fs::path(QUORVELIN_FAULT_HOOKS_PROGRAM).parent_path() /
              ("update-install-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(folder_);
    program_ = folder_ / "quorvelin";
    std::error_code linked;
    // The link shares its inode with the built program: writing in place would change that program
    // too, while putting a new file under the name would not. Where linking fails, a copy serves.
    fs::create_hard_link(QUORVELIN_FAULT_HOOKS_PROGRAM, program_, linked);
    if (linked) fs::copy_file(QUORVELIN_FAULT_HOOKS_PROGRAM, program_);
  }
  ~PrivateInstall() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& program() const { return program_; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Shows whether the file was replaced: a new file put under the same name has another inode,
  // even when its bytes are equal.
  ino_t inode() const {
    struct stat info {};
    ::stat(program_.c_str(), &info);
    return info.st_ino;
  }
  // Reads at most the first 4096 bytes, so tests compare it with the same prefix of the package
  // and check the file size separately.
  std::string content() const {
    std::ifstream in(program_, std::ios::binary);
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }

 private:
  static inline int count_ = 0;
  fs::path folder_, program_;
};

// A missing frame becomes null, which callers take as a closed socket or a timeout. Text that does
// not parse becomes a discarded value instead of an exception.
Json frame(const std::optional<std::string>& text) {
  return text ? Json::parse(*text, nullptr, false) : Json();
}

// Each test gets its own key, server and install. Members are destroyed in reverse order, so the
// child is killed before its folder is removed and before the release server stops.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.put("/latest.json", description("1.5.0", package_, key_.sign(package_)));
  }

  // Also stores `package` on the server, under the same path whatever the version, and not held.
  // The signature is passed separately so that a test can offer one that does not fit the package.
  std::string description(const std::string& version, const std::string& package,
                          const std::string& signature) {
    server_.put("/quorvelin-1.5.0", package);
    return Json{{"version", version},
                {"notes", "Faster sends"},
                {"pub_date", "2026-12-01T00:00:00Z"},
                {"mandatory", true},
                {"url", server_.url("/quorvelin-1.5.0")},
                {"signature", signature}}
        .dump();
  }

  // Starts the installed program with the release server and the test's key as its settings.
  void start() {
    process_.emplace(
        std::vector<std::string>{"--serve"},
        std::vector<std::string>{"QUORVELIN_UPDATE_ENDPOINT=" + server_.url("/latest.json"),
                                 "QUORVELIN_UPDATE_PUBKEY=" + key_.pubkey()},
        install_.program().string());
    // The order matters: the port and token come from the serving line, and the page must be
    // admitted before it sends commands.
    ASSERT_TRUE(process_->read_address()) << "no serving line";
    ASSERT_EQ(page_.open(process_->port()), 101);
    ASSERT_TRUE(page_.admit(process_->token()));
  }

  void send(int id, const std::string& command, const Json& args = Json::object()) {
    page_.send(Json{{"id", id}, {"cmd", command}, {"args", args}}.dump());
  }
  Json call(int id, const std::string& command, const Json& args = Json::object()) {
    send(id, command, args);
    return answer(id);
  }
  // The answer to call `id`, passing over the frames before it.
  Json answer(int id) {
    // The frame limit ends the search even if other frames keep arriving.
    for (int frames = 0; frames < 1000; ++frames) {
      Json answer = frame(page_.receive());
      if (answer.is_null()) return answer;
      // Frames without an id, such as channel messages, yield null here, which does not equal a
      // number.
      if (answer.value("id", Json()) == id) return answer;
    }
    return Json();
  }

  // The number after the colon is the channel on which progress frames come back.
  Json install_args(const Json& offer) {
    return {{"onEvent", "__CHANNEL__:7"}, {"rid", offer["rid"]}};
  }

  // The padding makes 300033 bytes in all, and as a shell comment it leaves the script runnable.
  const std::string package_ = "#!/bin/sh\necho 'Quorvelin 1.5.0'\n" + std::string(300000, '#');
  testing::MinisignKey key_;
  ReleaseServer server_;
  PrivateInstall install_;
  std::optional<ServeProcess> process_;
  TestSocket page_;
};

TEST_F(Updater, ChecksDownloadsVerifiesAndInstallsWithOrderedProgress) {
  start();
  Json offer = call(1, "plugin:updater|check");
  ASSERT_TRUE(offer.contains("ok")) << offer.dump();
  EXPECT_EQ(offer["ok"]["version"], "1.5.0");
  EXPECT_EQ(offer["ok"]["currentVersion"], "1.4.4");
  EXPECT_EQ(offer["ok"]["date"], "2026-12-01T00:00:00Z");
  EXPECT_EQ(offer["ok"]["body"], "Faster sends");
  EXPECT_EQ(offer["ok"]["rawJson"]["mandatory"], true);

  send(2, "plugin:updater|download_and_install", install_args(offer["ok"]));
  std::vector<Json> messages;
  Json answer;
  std::optional<std::uint64_t> end;
  // Gathers channel frames until the first frame without a channel, which is taken as the answer
  // to call 2.
  for (int frames = 0; frames < 10000 && answer.is_null(); ++frames) {
    Json next = frame(page_.receive());
    ASSERT_FALSE(next.is_null()) << "the install gave no answer";
    if (next.contains("channel")) {
      EXPECT_EQ(next["channel"], 7);
      EXPECT_FALSE(end) << "a frame after the channel's end";
      if (next.value("end", false)) {
        // The end frame takes the next index after the messages: with messages 0, 1 and 2 it
        // carries 3. As it is compared after the loop, it must also arrive before the answer.
        end = next["index"].get<std::uint64_t>();
      } else {
        EXPECT_EQ(next["index"], messages.size()) << "progress out of order";
        messages.push_back(next["message"]);
      }
    } else {
      answer = next;
    }
  }
  EXPECT_EQ(answer, Json::parse(R"({"id":2,"ok":null})"));
  // Started, at least one Progress and Finished.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(end, messages.size());
  EXPECT_EQ(messages.front(), Json::parse(R"({"event":"Started","data":{"contentLength":)" +
                                          std::to_string(package_.size()) + "}}"));
  std::size_t received = 0;
  // Skips the first and last message; the chunk lengths between them must add up to the package.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i]["event"], "Progress");
    received += messages[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, package_.size());
  EXPECT_EQ(messages.back(), Json::parse(R"({"event":"Finished"})"));

  // The program's file is the package now, whole and runnable, with nothing left beside it.
  EXPECT_EQ(install_.files(), std::vector<std::string>{"quorvelin"});
  EXPECT_EQ(install_.content(), package_.substr(0, 4096));
  EXPECT_EQ(fs::file_size(install_.program()), package_.size());
  EXPECT_NE(fs::status(install_.program()).permissions() & fs::perms::owner_exec, fs::perms::none);

  // The offer is the same version the program could find again; an older one is no offer.
  server_.put("/latest.json", description("1.4.4", package_, key_.sign(package_)));
  // 1.4.4 is the currentVersion reported above, so an equal version already gives no offer.
  EXPECT_EQ(call(3, "plugin:updater|check"), Json::parse(R"({"id":3,"ok":null})"));
}

TEST_F(Updater, RefusesATamperedPackageBeforeWritingAnything) {
  std::string tampered = package_;
  // Byte 40 lies in the padding, where flipping the lowest bit turns '#' into '"'. The size stays
  // the same and the signature is still the one for the untouched package.
  tampered[40] ^= 1;
  server_.put("/latest.json", description("1.5.0", tampered, key_.sign(package_)));
  start();
  ino_t before = install_.inode();
  Json offer = call(1, "plugin:updater|check");
  ASSERT_TRUE(offer.contains("ok")) << offer.dump();
  Json answer = call(2, "plugin:updater|download_and_install", install_args(offer["ok"]));
  ASSERT_TRUE(answer.contains("err")) << answer.dump();
  EXPECT_NE(answer["err"].get<std::string>().find("signature"), std::string::npos) << answer.dump();
  EXPECT_EQ(install_.files(), std::vector<std::string>{"quorvelin"});
  EXPECT_EQ(install_.inode(), before);

  // A package signed by another key is refused the same way.
  testing::MinisignKey stranger;
  server_.put("/latest.json", description("1.5.0", package_, stranger.sign(package_)));
  offer = call(3, "plugin:updater|check");
  answer = call(4, "plugin:updater|download_and_install", install_args(offer["ok"]));
  ASSERT_TRUE(answer.contains("err")) << answer.dump();
  EXPECT_EQ(install_.inode(), before);
}

TEST_F(Updater, DownloadThenInstallInTwoSteps) {
  start();
  Json offer = call(1, "plugin:updater|check");
  ASSERT_TRUE(offer.contains("ok")) << offer.dump();
  Json rid = {{"rid", offer["ok"]["rid"]}};
  // The refusal leaves the offer usable, since the download below goes on with the same rid.
  EXPECT_EQ(call(2, "plugin:updater|install", rid),
            Json::parse(R"({"id":2,"err":"the update has not been downloaded"})"));
  EXPECT_EQ(call(3, "plugin:updater|download", install_args(offer["ok"])),
            Json::parse(R"({"id":3,"ok":null})"));
  EXPECT_EQ(install_.files(), std::vector<std::string>{"quorvelin"});
  EXPECT_NE(fs::file_size(install_.program()), package_.size());  // nothing written yet
  EXPECT_EQ(call(4, "plugin:updater|install", rid), Json::parse(R"({"id":4,"ok":null})"));
  EXPECT_EQ(fs::file_size(install_.program()), package_.size());
  // Closing the offer forgets it.
  EXPECT_EQ(call(5, "plugin:resources|close", rid), Json::parse(R"({"id":5,"ok":null})"));
  EXPECT_EQ(call(6, "plugin:updater|install", rid),
            Json::parse(R"({"id":6,"err":"the update offer is no longer available"})"));
}

TEST_F(Updater, OneInstallAtATime) {
  server_.put("/latest.json", description("1.5.0", package_, key_.sign(package_)));
  // Must follow description(), which stores the same path as not held.
  server_.put("/quorvelin-1.5.0", package_, /*held=*/true);
  start();
  Json offer = call(1, "plugin:updater|check");
  ASSERT_TRUE(offer.contains("ok")) << offer.dump();
  send(2, "plugin:updater|download_and_install", install_args(offer["ok"]));
  // Once the first download has started, a second install is refused at once.
  bool started = false;
  for (int frames = 0; frames < 1000 && !started; ++frames) {
    Json next = frame(page_.receive());
    ASSERT_FALSE(next.is_null()) << "the first download did not start";
    started = next.contains("channel") && next["message"].value("event", "") == "Started";
  }
  // The server is still holding half of the package, so the first install cannot have finished
  // yet. call() passes over that install's progress frames to find answer 3.
  EXPECT_EQ(call(3, "plugin:updater|download_and_install", install_args(offer["ok"])),
            Json::parse(R"({"id":3,"err":"An update is already being installed."})"));
  // Released only after the refusal has been seen; the first install must then complete untouched
  // by it.
  server_.release();
  EXPECT_EQ(answer(2), Json::parse(R"({"id":2,"ok":null})"));
  EXPECT_EQ(fs::file_size(install_.program()), package_.size());
}

}  // namespace
}  // namespace quorvelin
