#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "embedded_worker.h"
#include "shell/assets.h"
#include "shell/desktop_carrier.h"
#include "support/headless_backend.h"

extern char** environ;

namespace quorvelin {
namespace {

namespace fs = std::filesystem;
constexpr const char* kChildMark = "QUORVELIN_DESKTOP_TEST_CHILD";

bool embeds_the_interface() {
  auto index = serve_asset("/");
  return index && index->body.find("<script") != std::string::npos;
}

// Runs under a virtual display: the window opens, the page reaches its first route and a
// version call made from the page is answered through the desktop carrier.
void run_window_in_this_process() {
  alarm(90);  // a hung web view ends the child instead of the test run
  testing::HeadlessBackend backend;
  auto context = build_app_context();
  ASSERT_TRUE(context);
  backend.app().set_launch(*context, {});

  std::mutex mutex;
  std::string seen_path, version_answer;
  // The policy the page sees on the script worker ("null": none), or on the page itself when
  // the embedded interface has no worker.
  std::string worker = testing::embedded_script_worker();
  std::optional<std::string> seen_policy;
  std::string decorated_answer, tray_answer, unsigned_answer;
  // Window commands whose answers do not depend on the display, by name, with those answers.
  const std::map<std::string, std::string> window_answers = {
      {"get_all_windows", R"({"id":"window:get_all_windows","ok":["main"]})"},
      {"theme", R"({"id":"window:theme","ok":"dark"})"},
      {"is_minimizable", R"({"id":"window:is_minimizable","ok":true})"},
      {"toggle_maximize", R"({"id":"window:toggle_maximize","ok":null})"},
      {"start_dragging",
       R"({"id":"window:start_dragging","err":"no mouse button is pressed on the window"})"},
  };
  std::map<std::string, std::string> seen_window_answers;
  std::atomic<bool> asked{false};
  std::thread prober;
  std::string wanted_path = embeds_the_interface() ? "/login" : "/";

  DesktopObserver observer;
  observer.frame_sent = [&](const std::string& frame) {
    auto value = Json::parse(frame, nullptr, false);
    if (!value.is_object() || !value.contains("id") || !value["id"].is_string()) return;
    std::lock_guard lock(mutex);
    std::string id = value["id"];
    if (id.starts_with("path:")) seen_path = id.substr(5);
    // The page may ask before the carrier is ready to answer; the prober asks again.
    if (id == "version" && value.contains("ok")) version_answer = frame;
    if (id.starts_with("policy:")) seen_policy = id.substr(7);
    if (id == "decorated") decorated_answer = frame;
    if (id == "tray") tray_answer = frame;
    if (id == "unsigned") unsigned_answer = frame;
    if (id.starts_with("window:")) seen_window_answers[id.substr(7)] = frame;
  };
  observer.page_loaded = [&](const std::string& uri, std::function<void(std::string)> evaluate) {
    EXPECT_TRUE(uri.starts_with("quorvelin://app/")) << uri;
    if (asked.exchange(true)) return;
    prober = std::thread([&, evaluate] {
      const std::string post = "window.__quorvelinPost(JSON.stringify(";
      // Any frame of the page, a framed preview included, reaches the message handler itself,
      // but only the top frame knows the secret: a frame posted without it is never answered.
      evaluate(R"(window.webkit.messageHandlers.quorvelin.postMessage(
        JSON.stringify({id: "unsigned", cmd: "plugin:app|version", args: {}})))");
      evaluate(post + R"({id: "version", cmd: "plugin:app|version", args: {}})))");
      evaluate("fetch('" + (worker.empty() ? std::string("/") : worker) + "').then(r => " + post +
               "{id: 'policy:' + r.headers.get('Content-Security-Policy'), "
               "cmd: 'plugin:app|version'})))");
      evaluate(post + R"({id: "decorated", cmd: "plugin:window|is_decorated", args: {}})))");
      evaluate(post + R"({id: "tray", cmd: "plugin:tray|new", args: {}})))");
      for (const auto& [name, answer] : window_answers)
        evaluate(post + "{id: 'window:" + name + "', cmd: 'plugin:window|" + name + "'}))");
      for (int i = 0; i < 300; ++i) {
        evaluate(post + R"({id: "path:" + location.pathname, cmd: "plugin:app|version"})))");
        evaluate(post + R"({id: "version", cmd: "plugin:app|version", args: {}})))");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard lock(mutex);
        if (seen_path == wanted_path && !version_answer.empty() && seen_policy &&
            !decorated_answer.empty() && !tray_answer.empty() &&
            seen_window_answers.size() == window_answers.size())
          break;
      }
      evaluate(post + R"({id: 1, cmd: "plugin:window|close", args: {label: "main"}})))");
    });
  };
  auto ran = run_desktop_carrier(backend.shell(), *context, {}, observer);
  if (prober.joinable()) prober.join();
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(seen_path, wanted_path);
  EXPECT_EQ(version_answer, R"({"id":"version","ok":"1.4.4"})");
  EXPECT_EQ(decorated_answer, R"({"id":"decorated","ok":false})");
  EXPECT_EQ(tray_answer,
            R"({"id":"tray","err":"Command plugin:tray|new is not available on Linux"})");
  EXPECT_EQ(seen_policy, worker.empty() ? "null" : std::string(kScriptWorkerPolicy));
  EXPECT_EQ(unsigned_answer, "") << "a frame without the window's secret was answered";
  EXPECT_EQ(seen_window_answers, window_answers);
}

TEST(DesktopCarrier, WindowOpensOnTheFirstPageAndAnswersVersion) {
  if (std::getenv(kChildMark)) return run_window_in_this_process();
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";

  fs::path data_home =
      fs::temp_directory_path() / ("quorvelin-desktop-" + std::to_string(getpid()));
  fs::create_directories(data_home);
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    if (!text.starts_with("XDG_DATA_HOME=") && !text.starts_with("ASAN_OPTIONS=") &&
        !text.starts_with("DISPLAY="))
      env.emplace_back(text);
  }
  env.push_back(std::string(kChildMark) + "=1");
  env.push_back("XDG_DATA_HOME=" + data_home.string());
  // GTK and WebKit keep caches for the process's life, which the leak checker would report.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> arguments = {"/usr/bin/xvfb-run", "-a", self,
                                        "--gtest_filter=DesktopCarrier.*"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fs::remove_all(data_home);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quorvelin
