// A second, independent peer: Debian's python3-websockets server.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/spawn_piped.h"
#include "ws_client.h"

namespace quorvelin::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The peer runs while this lives; closing its standard input ends it.
class PythonPeer {
 public:
  PythonPeer() {
    // The string must be a named local: argv points into its buffer, which has to stay alive
    // through the spawn.
    std::string script = std::string(QUORVELIN_SOURCE_DIR) + "/tests/websocket/python_peer.py";
    char* argv[] = {const_cast<char*>(kPython), script.data(), nullptr};
    PipedChild child = spawn_piped(kPython, argv);
    pid_ = child.pid;
    stdin_ = child.input;
    // With no output pipe port_ stays 0, which the test reports as a failed start.
    if (child.output < 0) return;
    read_port(child.output);
    ::close(child.output);
  }

  ~PythonPeer() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      // waitpid returns 0 while the child still runs, so it gets up to 50 waits of 20 ms, about
      // one second, to exit by itself before it is killed.
      for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(20000);
      if (::kill(pid_, SIGKILL) == 0) ::waitpid(pid_, nullptr, 0);
    }
  }

  int port() const { return port_; }

 private:
  void read_port(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    // The port line may arrive in pieces, so chunks are gathered until a newline appears. The 10
    // second limit applies to each wait, not to the whole line.
    while (line.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
      char chunk[64];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      line.append(chunk, static_cast<std::size_t>(n));
    }
    // Text without a leading number gives 0, the same value as no output at all.
    port_ = std::atoi(line.c_str());
  }

  // The -1 matters to the destructor's check: waitpid and kill would take it to mean a whole set
  // of processes.
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

TEST(WsPythonPeer, TalksToAnIndependentServer) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "no " << kPython;
  PythonPeer peer;
  ASSERT_GT(peer.port(), 0) << "python3-websockets did not start";
  HeadlessBackend backend;
  std::string url = "ws://127.0.0.1:" + std::to_string(peer.port()) + "/room";
  // The header travels in the opening request, and the expected "probe=42" message proves that the
  // server received it.
  ASSERT_TRUE(ws_connect(backend, "py", url, {{"X-Probe", "42"}}).ok);
  EXPECT_EQ(next_ws_event(backend, "py"), (WsSeen{"open", "101 Switching Protocols"}));
  EXPECT_EQ(next_ws_event(backend, "py"), (WsSeen{"message", "probe=42"}));
  ASSERT_TRUE(ws_send(backend, "py", "h\xc3\xa9").ok);
  // The client's own "sent" event is expected before the echo, and the two-byte letter must
  // survive both directions unchanged.
  EXPECT_EQ(next_ws_event(backend, "py"), (WsSeen{"sent", "h\xc3\xa9"}));
  EXPECT_EQ(next_ws_event(backend, "py"), (WsSeen{"message", "echo: h\xc3\xa9"}));
  ASSERT_TRUE(ws_send(backend, "py", "bye").ok);
  EXPECT_EQ(ws_events_until_close(backend, "py"),
            (std::vector<WsSeen>{{"sent", "bye"}, {"close", "Closed by server (1000): done"}}));
}

}  // namespace
}  // namespace quorvelin::testing
