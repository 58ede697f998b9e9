#pragma once
// Drives HTTP transfers through curl's multi interface on a thread of its own, which waits in
// curl for the sockets, curl's timeouts and posted tasks together. A request waiting on the
// network holds no thread of its caller and can be dropped at once in whatever phase it is.

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <thread>

#include "http/curl_handles.h"

namespace quorvelin::http {

class TransferEngine {
 public:
  // Called on the engine's thread when curl is done with a transfer (its result code).
  using OnDone = std::function<void(CURLcode)>;

  // On a thread of its own.
  TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;
  // Drops every transfer still running, without calling its OnDone.
  ~TransferEngine();

  // Runs `task` on the engine's thread, later; any thread may post. Tasks posted after shutdown
  // are dropped.
  void post(std::function<void()> task);

  // Engine thread only. The easy handle stays the caller's; it must outlive the transfer.
  void add(CURL* easy, OnDone on_done);
  // Engine thread only. Stops a transfer without calling its OnDone; unknown handles are ignored.
  void remove(CURL* easy);

  // Engine thread only. An easy handle kept from an earlier transfer (`reused`), with the options
  // that transfer left on it, or a new one with curl's defaults (making one anew costs more than
  // setting a small request up); null when curl cannot make one.
  struct TakenHandle {
    EasyHandle easy;
    bool reused = false;
  };
  TakenHandle take_handle();
  // Engine thread only. A handle whose transfer ended normally (OnDone was called), kept as it
  // stands: whoever takes it sets anew every option its transfers change.
  void give_back(EasyHandle easy);

  class Core;

 private:
  std::unique_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace quorvelin::http
