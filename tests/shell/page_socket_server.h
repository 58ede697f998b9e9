#pragma once
// The browser carrier's page socket served in this process by the real back end, for tests that
// watch what a page on it receives: a TestSocket connects to ws://127.0.0.1:port()/ipc, and
// the shell's events go to the live page from construction until destruction.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/page_bridge.h"
#include "shell/page_socket.h"
#include "shell/shell.h"

namespace quorvelin::testing {

class PageSocketServer {
 public:
  // `limits`: the pages' flow bounds (shell/outgoing_frames.h), set small by tests of the rule.
  explicit PageSocketServer(Shell& shell, OutgoingFrames::Limits limits = {});
  ~PageSocketServer();

  int port() const { return port_; }
  const std::string& secret() const { return sockets_->secret(); }
  LivePage& live_page() { return *sockets_->live_page(); }

 private:
  class Acceptor;
  Shell& shell_;
  // Shared with the coroutines serving sockets, which may outlive this object.
  std::shared_ptr<PageSockets> sockets_;
  std::shared_ptr<Acceptor> acceptor_;
  int port_ = 0;
};

}  // namespace quorvelin::testing
