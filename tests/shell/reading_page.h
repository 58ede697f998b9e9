#pragma once
// A page on the browser carrier's socket that keeps reading, as a browser tab does, on a thread
// of its own: every frame it reads is kept, optionally after a pause that makes it a slow
// reader, and it can send calls while it reads.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/json.h"

namespace quorvelin::testing {

class ReadingPage {
 public:
  // Connects to ws://127.0.0.1:PORT/ipc and shows `secret`; admitted() tells whether it got in.
  ReadingPage(int port, const std::string& secret,
              std::chrono::microseconds pause_per_frame = std::chrono::microseconds(0));
  ~ReadingPage();
  ReadingPage(const ReadingPage&) = delete;
  ReadingPage& operator=(const ReadingPage&) = delete;

  bool admitted() const { return admitted_; }

  // Queues one frame; frames go out in order while reading goes on.
  void send(std::string frame);
  // Sends a call and returns its id.
  int call(const std::string& command, const Json& args = Json::object());
  // Listens to `event`; the listener's id, or 0.
  std::uint64_t listen(const std::string& event);

  // Waits until `done` holds for the frames read so far (or the socket closed, or `timeout`).
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The answer to call `id`, waiting for it.
  std::optional<Json> answer(int id, std::chrono::milliseconds timeout = std::chrono::seconds(60));

  // Reads `visit` over the frames read so far, under the page's lock.
  void visit(const std::function<void(const std::vector<std::string>&)>& visit) const;
  std::size_t bytes_read() const;
  // The socket ended (its close code, 0 without a close frame).
  bool closed() const;

 private:
  class Socket;
  std::unique_ptr<Socket> socket_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> frames_;
  std::size_t bytes_ = 0;
  bool closed_ = false;
  bool admitted_ = false;
  int next_id_ = 1000;
  std::thread thread_;
};

// The frames' JSON with the given id ("id" of an answer), in order.
std::vector<Json> answers_with_id(const std::vector<std::string>& frames, int id);

}  // namespace quorvelin::testing
