/*
 * Tests the secure storage and app commands by invoking them on a headless backend and comparing
 * the JSON or the error text. The storage fixture points the data directory at a temporary folder
 * and hides the session bus, so that values land in a file the tests can inspect or damage. The
 * app tests set an address in the environment, launch with a newly built context and then ask for
 * the address. Environment variables are shared by the whole process, so each test removes those
 * it set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config/app_context.h"
#include "support/headless_backend.h"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;

// Without a session bus there is no Secret Service: values go to the 0600 file.
class FileSecureStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; the removal below clears
    // what an earlier run with the same id left behind.
    home_ = fs::temp_directory_path() / ("quorvelin-secrets-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    // Remembered only if it was set, so TearDown does not create a variable that was absent
    // before. The text is copied, because the pointer from getenv may not outlive unsetenv.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_bus_ = bus;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Launched last, once both environment variables are as the test needs them.
    backend_.app().set_launch(*build_app_context(), {});
  }
  void TearDown() override {
    if (saved_bus_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus_->c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(home_);
  }
  fs::path file() const { return home_ / "invalid.tolvaro.quorvelin" / "secrets.json"; }

  fs::path home_;
  std::optional<std::string> saved_bus_;
  testing::HeadlessBackend backend_;
};

TEST_F(FileSecureStorage, SetGetDeleteRoundTrip) {
  // A key that was never stored is a success with null, not an error.
  auto missing = backend_.invoke("plugin:secure-storage|get", Json{{"key", "cloud_token"}});
  ASSERT_TRUE(missing.ok) << missing.error();
  EXPECT_EQ(missing.json, "null");

  // The quote, the line break and the non-ASCII letter each need correct escaping or encoding to
  // survive being stored as JSON.
  std::string secret = "tok\"en\n with ünicode";
  auto set =
      backend_.invoke("plugin:secure-storage|set", Json{{"key", "cloud_token"}, {"value", secret}});
  ASSERT_TRUE(set.ok) << set.error();
  EXPECT_EQ(set.json, "null");
  // A second key shows later that deleting the first one leaves its neighbour in place.
  backend_.invoke("plugin:secure-storage|set", Json{{"key", "other"}, {"value", "x"}});

  auto got = backend_.invoke("plugin:secure-storage|get", Json{{"key", "cloud_token"}});
  EXPECT_EQ(got.value(), secret);

  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary sibling may remain, as it could hold a copy of the secrets.
  EXPECT_FALSE(fs::exists(file().string() + ".tmp"));

  auto removed = backend_.invoke("plugin:secure-storage|delete", Json{{"key", "cloud_token"}});
  EXPECT_EQ(removed.json, "null");
  EXPECT_EQ(backend_.invoke("plugin:secure-storage|get", Json{{"key", "cloud_token"}}).json,
            "null");
  EXPECT_EQ(backend_.invoke("plugin:secure-storage|get", Json{{"key", "other"}}).value(), "x");
  // Deleting a key that does not exist succeeds as well, so callers need not check first.
  EXPECT_EQ(backend_.invoke("plugin:secure-storage|delete", Json{{"key", "never"}}).json, "null");
}

TEST_F(FileSecureStorage, BadArgumentsAndADamagedFile) {
  auto no_key = backend_.invoke("plugin:secure-storage|get", Json::object());
  EXPECT_EQ(no_key.error(), "invalid args `key` for command `get`: expected a text");
  auto no_value = backend_.invoke("plugin:secure-storage|set", Json{{"key", "k"}});
  EXPECT_EQ(no_value.error(), "invalid args `value` for command `set`: expected a text");
  // An empty key is a text, so it passes the type check and is refused for its length, with a
  // different message.
  auto empty = backend_.invoke("plugin:secure-storage|get", Json{{"key", ""}});
  EXPECT_EQ(empty.error(), "invalid args `key` for command `get`: expected 1 to 256 characters");

  fs::create_directories(file().parent_path());
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the command reads it.
  std::ofstream(file()) << "{not json";
  auto damaged = backend_.invoke("plugin:secure-storage|set", Json{{"key", "k"}, {"value", "v"}});
  EXPECT_EQ(damaged.error(), "the protected storage file " + file().string() + " is damaged");
  std::ifstream in(file());
  // A refused set must not replace the damaged file, whose contents might still be recovered by
  // hand.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{not json") << "left as it was";
}

TEST(AppFeature, VersionAndCloudAddress) {
  testing::HeadlessBackend backend;
  // Before set_launch the command answers with an error instead of an empty version.
  EXPECT_EQ(backend.invoke("plugin:app|version").error(), "the application is still starting");
  setenv("QUORVELIN_API_URL", "http://127.0.0.1:4010/", 1);
  backend.app().set_launch(*build_app_context(), {});
  EXPECT_EQ(backend.invoke("plugin:app|version").json, "\"1.4.4\"");
  EXPECT_EQ(backend.invoke("plugin:app|api_base_url").json, "\"http://127.0.0.1:4010\"");
  setenv("QUORVELIN_API_URL", "http://api.example.invalid", 1);
  backend.app().set_launch(*build_app_context(), {});
  // The refused address shows up as the error of this command, after a launch that went through.
  EXPECT_EQ(backend.invoke("plugin:app|api_base_url").error(),
            "The cloud service address must use https (http only on the loopback address): "
            "http://api.example.invalid");
  unsetenv("QUORVELIN_API_URL");
}

TEST(AppFeature, LanguageModelProviderAddresses) {
  testing::HeadlessBackend backend;
  const std::pair<const char*, const char*> providers[] = {
      {"QUORVELIN_GEMINI_API_URL", "gemini_api_url"},
      {"QUORVELIN_OPENROUTER_API_URL", "openrouter_api_url"},
      {"QUORVELIN_DEEPSEEK_API_URL", "deepseek_api_url"},
  };
  for (const auto& [setting, command] : providers) {
    const std::string name = std::string("plugin:app|") + command;
    setenv(setting, "http://localhost:4011/v1beta/", 1);
    backend.app().set_launch(*build_app_context(), {});
    EXPECT_EQ(backend.invoke(name).json, "\"http://localhost:4011/v1beta\"") << name;
    setenv(setting, "https://llm.example.invalid/api", 1);
    backend.app().set_launch(*build_app_context(), {});
    EXPECT_EQ(backend.invoke(name).json, "\"https://llm.example.invalid/api\"") << name;
    // Plain http off the loopback address would carry the user's key in the clear.
    setenv(setting, "http://llm.example.invalid", 1);
    backend.app().set_launch(*build_app_context(), {});
    // Just the ending is compared, because the start of the message names the provider and differs
    // on each pass.
    EXPECT_TRUE(backend.invoke(name).error().ends_with(
        " address must use https (http only on the loopback address): http://llm.example.invalid"))
        << name;
    unsetenv(setting);
  }
  // A private network address is still not loopback, so plain http is refused. Here the whole
  // message is compared, including the provider's name.
  setenv("QUORVELIN_OPENROUTER_API_URL", "http://10.0.0.1", 1);
  backend.app().set_launch(*build_app_context(), {});
  EXPECT_EQ(backend.invoke("plugin:app|openrouter_api_url").error(),
            "The OpenRouter API address must use https (http only on the loopback address): "
            "http://10.0.0.1");
  unsetenv("QUORVELIN_OPENROUTER_API_URL");
}

}  // namespace
}  // namespace quorvelin
