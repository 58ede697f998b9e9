/*
 * Checks which addresses may be opened and what the opener program then receives. The fixture puts
 * a shell script named xdg-open at the front of PATH; a call through the backend starts it, and
 * the script leaves its arguments in a file that the test polls for. PATH belongs to the whole
 * process, so the fixture saves it before each test and restores it afterwards, even when a test
 * has replaced it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "config/app_context.h"
#include "shell/open_url.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, PatternTable) {
  // Shell characters and spaces are accepted inside an address, so whatever starts the opener must
  // pass them on literally. A newline, a leading space and an upper-case scheme are refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.invalid/page", true},
      {"http://example.invalid", true},
      {"mailto:someone@example.invalid", true},
      {"tel:5551234", true},
      {"https://example.invalid/a b?q=$(rm -rf ~)&x=`id`;|", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://x", false},  // the pattern wants a character after the first word character
      {"mailto:", false},
      {"tel:+5551234", false},
      {"HTTPS://example.invalid", false},
      {"ftp://example.invalid", false},
      {" https://example.invalid", false},
      {"https://example.invalid/\nsecond", false},
      {"", false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(is_openable_url(url), openable) << url;
}

// A stand-in xdg-open, found first through PATH, that records the arguments it was given.
class StandInOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running side by side from sharing a script or a
    // record.
    folder_ = fs::temp_directory_path() /
              ("quorvelin-open-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    record_ = folder_ / "arguments";
    fs::path script = folder_ / "xdg-open";
    // The script writes to a temporary name and renames it, so a record that exists is already
    // complete. The count ends with a newline but the argument does not, which lets it be compared
    // exactly. The stream closes at the end of this statement, before the script can be run.
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > '"
                          << record_.string() << ".tmp'\nmv '" << record_.string() << ".tmp' '"
                          << record_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH stays behind the folder because the script itself needs to find `mv`.
    setenv("PATH", (folder_.string() + ":" + saved_path_).c_str(), 1);
    backend_.app().set_launch(*build_app_context(), {});
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(folder_);
  }

  // The recorded argument count and first argument, waiting a bounded time for them.
  std::optional<std::pair<std::string, std::string>> recorded() {
    // The opener runs as a separate process and may finish after the call has answered; 200 tries
    // 25 ms apart allow about 5 seconds.
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(record_)) {
        std::ifstream in(record_);
        std::string count, first;
        std::getline(in, count);
        // Reads everything after the count line, newlines included, so an argument is not cut at a
        // line break.
        first.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return std::make_pair(count, first);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
  }

  fs::path folder_, record_;
  std::string saved_path_;
  testing::HeadlessBackend backend_;
};

TEST_F(StandInOpener, UrlWithSpacesAndShellCharactersArrivesAsOneArgument) {
  // If a shell interpreted this address, the embedded `touch` would create `owned`, and the
  // separators would split it into several commands or arguments.
  std::string url =
      "https://example.invalid/a b;c|d&e$(touch " + (folder_ / "owned").string() + ")`id`'\"<>*";
  auto answer = backend_.invoke("plugin:shell|open", Json{{"path", url}});
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.json, "null");
  auto arguments = recorded();
  ASSERT_TRUE(arguments);
  EXPECT_EQ(arguments->first, "1");
  EXPECT_EQ(arguments->second, url);
  EXPECT_FALSE(fs::exists(folder_ / "owned"));
}

TEST_F(StandInOpener, RefusedAddressesNeverStartTheOpener) {
  // The last address begins like a command-line option, which the opener could take for a switch
  // instead of something to open.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-e https://x.invalid"}) {
    auto answer = backend_.invoke("plugin:shell|open", Json{{"path", url}});
    ASSERT_FALSE(answer.ok) << url;
    EXPECT_EQ(answer.error(),
              std::string("Scoped shell IPC command `open` only accepts http, https, mailto and "
                          "tel addresses: ") +
                  url);
  }
  auto no_path = backend_.invoke("plugin:shell|open", Json::object());
  EXPECT_EQ(no_path.error(), "invalid args `path` for command `open`: expected a text");
  auto with = backend_.invoke("plugin:shell|open",
                              Json{{"path", "https://example.invalid"}, {"with", "firefox"}});
  EXPECT_EQ(with.error(), "Opening with a chosen program is not supported.");
  // A missing record means something only after an opener started by mistake has had time to write
  // it; `recorded()` would wait its full 5 seconds here.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(StandInOpener, MissingOpenerIsReported) {
  // PATH is cut down to the test folder alone, otherwise an xdg-open installed on the machine
  // would be found and would really open the address.
  setenv("PATH", folder_.c_str(), 1);
  fs::remove(folder_ / "xdg-open");
  auto answer = backend_.invoke("plugin:shell|open", Json{{"path", "https://example.invalid"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(),
            "Failed to open https://example.invalid: xdg-open: No such file or directory");
}

}  // namespace
}  // namespace quorvelin
