#pragma once
// Drives HTTP transfers through curl's multi interface on an Asio event loop: curl says which
// sockets and which timeout it waits for, and the loop tells curl when one of them is ready.
// A request waiting on the network holds no thread and can be dropped at once in whatever
// phase it is.

#include <curl/curl.h>

#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>

#include "http/curl_handles.h"

namespace quorvelin::http {

class TransferEngine {
 public:
  // Called on the engine's thread when curl is done with a transfer (its result code).
  using OnDone = std::function<void(CURLcode)>;

  // On a thread and event loop of its own.
  TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;
  // Drops every transfer still running, without calling its OnDone.
  ~TransferEngine();

  // Runs `task` on the engine's thread, later. Tasks posted after shutdown are dropped.
  void post(std::function<void()> task);

  // Engine thread only. The easy handle stays the caller's; it must outlive the transfer.
  void add(CURL* easy, OnDone on_done);
  // Engine thread only. Stops a transfer without calling its OnDone; unknown handles are ignored.
  void remove(CURL* easy);

  // Engine thread only. An easy handle with curl's default options, kept from an earlier
  // transfer when there is one (making one anew costs more than setting a small request up);
  // null when curl cannot make one.
  EasyHandle take_handle();
  // Engine thread only. A handle whose transfer ended normally (OnDone was called): its options
  // go back to the defaults, so nothing of this transfer reaches the next one that takes it.
  void give_back(EasyHandle easy);

  class Core;

 private:
  std::unique_ptr<boost::asio::io_context> own_io_;
  std::shared_ptr<Core> core_;
  struct OwnThread;
  std::unique_ptr<OwnThread> own_thread_;
};

}  // namespace quorvelin::http
