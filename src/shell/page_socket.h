#pragma once
// The browser carrier's WebSocket at /ipc: a socket is admitted when its first frame holds the
// secret, then becomes the live page and carries the bridge's frames both ways. One live page at
// a time: the newest takes over and the one before is closed.

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/page_bridge.h"
#include "shell/shell.h"

namespace quorvelin {

class SocketPage;

class PageSockets {
 public:
  // Calls of "plugin:window|..." go to `window_command`.
  using WindowCommand = std::function<void(const std::string& command, Reply reply)>;

  // `limits`: the flow rule's bounds for every page (outgoing_frames.h); tests set them small.
  PageSockets(Shell& shell, std::string secret, WindowCommand window_command,
              OutgoingFrames::Limits limits = {});

  std::shared_ptr<LivePage> live_page() const { return live_; }
  const std::string& secret() const { return secret_; }

  // Serves one upgrade request until its socket closes. The secret is due within a deadline
  // that counts from `connected`, when the connection was accepted.
  boost::asio::awaitable<void> run(
      boost::beast::tcp_stream stream,
      boost::beast::http::request<boost::beast::http::empty_body> request,
      std::chrono::steady_clock::time_point connected);

 private:
  Shell& shell_;
  std::string secret_;
  WindowCommand window_command_;
  OutgoingFrames::Limits limits_;
  std::shared_ptr<LivePage> live_ = std::make_shared<LivePage>();
  std::mutex socket_mutex_;
  std::weak_ptr<SocketPage> current_socket_;
};

}  // namespace quorvelin
