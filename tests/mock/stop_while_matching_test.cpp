// A stop signal ends the back end within moments while a server matches a rule's regular
// expression against a large body, a match that alone takes many seconds. This test program is
// started again as a child that runs only the child's test below: the whole back end, a server,
// then, on SIGTERM, the back end let go as the program lets it go after its carrier returns.
// And a large body's match, which runs on a thread of its own, chooses as a small one's would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mock_test_support.h"

extern char** environ;

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChildVariable = "QUORVELIN_STOP_WHILE_MATCHING_CHILD";

// A rule whose pattern the regular-expression library cannot match by its fast automaton over
// random "a" and "b": it steps a thousand states a byte, about ten seconds a mebibyte.
Json matching_server() {
  Json rule{{"target", "body"}, {"key", ""}, {"operator", "regex"}, {"value", "a[ab]{1000}c"}};
  Json matched = response("m", 200, "matched");
  matched["rules"] = Json::array({rule});
  return Json{{"id", "matching"}, {"routes", Json::array({route("r", "POST", "/m", matched)})}};
}

TEST(StopWhileMatching, ChildServesUntilTheStopSignal) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by the test below, as its child";
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread of the back end starts
  HeadlessBackend backend;
  std::printf("port %u\n", unsigned(start_server(backend, matching_server())));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
}

class ChildProcess {
 public:
  ChildProcess() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=StopWhileMatching.ChildServesUntilTheStopSignal";
    char* argv[] = {program.data(), filter.data(), nullptr};
    std::vector<std::string> env{std::string(kChildVariable) + "=1"};
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    out_ = pipe_fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The port from the child's "port N" line.
  std::uint16_t port() {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto at = seen.find("port "); at != std::string::npos && seen.find('\n', at) != seen.npos)
        return static_cast<std::uint16_t>(std::stoi(seen.substr(at + 5)));
      pollfd watched{out_, POLLIN, 0};
      if (::poll(&watched, 1, 100) <= 0) continue;
      char bytes[512];
      const ssize_t got = ::read(out_, bytes, sizeof bytes);
      if (got <= 0) break;
      seen.append(bytes, static_cast<std::size_t>(got));
    }
    return 0;
  }

  void stop() { ::kill(pid_, SIGTERM); }

  // The exit status, or nothing when the child did not end in time.
  std::optional<int> exit_within(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

TEST(StopWhileMatching, SigtermEndsTheBackEndWhileARuleMatchesALargeBody) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  ChildProcess child;
  const std::uint16_t port = child.port();
  ASSERT_NE(port, 0) << "the child did not start its server";
  std::mt19937 random(1);
  std::string body(std::size_t{2} << 20, 'a');
  for (char& c : body) c = "ab"[random() & 1];
  RawClient client(port);
  client.send("POST /m HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\n\r\n" + body);
  std::this_thread::sleep_for(300ms);  // the match is under way
  const auto stopped = std::chrono::steady_clock::now();
  child.stop();
  EXPECT_EQ(child.exit_within(5s), 0) << "the stop waited for the match";
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s);
}

TEST(StopWhileMatching, ALargeBodyIsMatchedAsASmallOne) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  Json rule{{"target", "body"}, {"key", ""}, {"operator", "regex"}, {"value", "b$"}};
  Json matched = response("m", 200, "matched");
  matched["rules"] = Json::array({rule});
  Json config{{"id", "large"}, {"routes", Json::array({route("r", "POST", "/m", matched)})}};
  config["routes"][0]["responses"].push_back(response("f", 201, "fallback"));
  HeadlessBackend backend;
  const std::uint16_t port = start_server(backend, config);
  for (const bool ending_in_b : {true, false}) {
    HttpCall call;
    call.method = "POST";
    call.url = base_url(port) + "/m";
    call.body = std::string((std::size_t{3} << 20) / 2, 'a') + (ending_in_b ? "b" : "");
    HttpResult result = http_call(call);
    EXPECT_EQ(result.body, ending_in_b ? "matched" : "fallback") << result.error;
  }
}

}  // namespace
}  // namespace quorvelin::testing
