#include "http/transfer_engine.h"

namespace quorvelin::http {
namespace {

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

TransferEngine::TransferEngine() {
  static GlobalInit init;
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { run(); });
}

TransferEngine::~TransferEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  for (auto& entry : active_) curl_multi_remove_handle(multi_, entry.first);
  active_.clear();
  tasks_.clear();
  curl_multi_cleanup(multi_);
}

void TransferEngine::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  curl_multi_wakeup(multi_);
}

void TransferEngine::add(CURL* easy, OnDone on_done) {
  active_[easy] = std::move(on_done);
  curl_multi_add_handle(multi_, easy);
}

void TransferEngine::remove(CURL* easy) {
  auto found = active_.find(easy);
  if (found == active_.end()) return;
  // The callback may own the handle, so it goes only after curl has let go of the handle.
  OnDone owner = std::move(found->second);
  active_.erase(found);
  curl_multi_remove_handle(multi_, easy);
}

void TransferEngine::run() {
  while (true) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      auto found = active_.find(easy);
      if (found == active_.end()) continue;
      OnDone on_done = std::move(found->second);
      active_.erase(found);
      curl_multi_remove_handle(multi_, easy);
      on_done(result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace quorvelin::http
