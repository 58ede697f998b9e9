#pragma once
// One thread that drives every HTTP transfer of the process through curl's multi interface, so
// that a request waiting on the network holds no worker thread and can be dropped at once in
// whatever phase it is.

#include <curl/curl.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvelin::http {

class TransferEngine {
 public:
  // Called on the engine's thread when curl is done with a transfer (its result code).
  using OnDone = std::function<void(CURLcode)>;

  TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;
  // Drops every transfer still running, without calling its OnDone.
  ~TransferEngine();

  // Runs `task` on the engine's thread. Tasks posted after shutdown are dropped.
  void post(std::function<void()> task);

  // Engine thread only. The easy handle stays the caller's; it must outlive the transfer.
  void add(CURL* easy, OnDone on_done);
  // Engine thread only. Stops a transfer without calling its OnDone; unknown handles are ignored.
  void remove(CURL* easy);

 private:
  void run();
  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::map<CURL*, OnDone> active_;
  std::thread thread_;
};

}  // namespace quorvelin::http
