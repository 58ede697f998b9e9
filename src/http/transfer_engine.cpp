#include "http/transfer_engine.h"

#include "core/report_failure.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvelin::http {
namespace {

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Enough for the requests a user runs side by side; more handles are made and dropped as needed.
constexpr std::size_t kKeptHandles = 8;

// The longest wait without news; curl shortens it to its own next timeout, and a post wakes it.
constexpr int kLongestWaitMs = 60'000;
// Without a wake-up channel (curl could not make one) posted tasks are seen only between waits.
constexpr int kWaitWithoutWakeUpMs = 10;

constexpr const char* kFailure = "HTTP transfers";

}  // namespace

class TransferEngine::Core {
 public:
  Core() : multi_(curl_multi_init()) {
    // Without a multi handle no transfer would ever end.
    if (!multi_) throw std::runtime_error("Failed to create the HTTP client");
    // Tried once: the byte it leaves only ends the first wait early.
    if (curl_multi_wakeup(multi_) != CURLM_OK) longest_wait_ms_ = kWaitWithoutWakeUpMs;
  }

  // With the loop ended, so nothing else touches the engine.
  ~Core() {
    for (auto& entry : active_) curl_multi_remove_handle(multi_, entry.first);
    active_.clear();
    kept_.clear();
    curl_multi_cleanup(multi_);
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      tasks_.push_back(std::move(task));
      // A loop that is not waiting looks at the tasks before it waits again.
      if (!waiting_) return;
    }
    curl_multi_wakeup(multi_);
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
  }

  // The engine's thread: posted tasks, then curl's work, then a wait in curl for the sockets,
  // curl's next timeout or a post, whichever comes first. Waiting inside curl, as a transfer on a
  // handle of its own does, keeps the socket bookkeeping of curl's event interface out of each
  // transfer.
  void run() {
    std::vector<std::function<void()>> ready;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        ready.swap(tasks_);
      }
      for (auto& task : ready) run_reporting_failure(task, kFailure);
      ready.clear();
      if (!active_.empty()) perform();
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!tasks_.empty()) continue;
        waiting_ = true;
      }
      curl_multi_poll(multi_, nullptr, 0, longest_wait_ms_, nullptr);
      std::lock_guard lock(mutex_);
      waiting_ = false;
    }
  }

  TakenHandle take_handle() {
    if (kept_.empty()) return {EasyHandle(curl_easy_init()), false};
    EasyHandle easy = std::move(kept_.back());
    kept_.pop_back();
    return {std::move(easy), true};
  }

  void give_back(EasyHandle easy) {
    if (easy && kept_.size() < kKeptHandles) kept_.push_back(std::move(easy));
  }

  void add(CURL* easy, OnDone on_done) {
    active_[easy] = std::move(on_done);
    curl_multi_add_handle(multi_, easy);
  }

  void remove(CURL* easy) {
    auto found = active_.find(easy);
    if (found == active_.end()) return;
    // The callback may own the handle, so it goes only after curl has let go of the handle.
    OnDone owner = std::move(found->second);
    active_.erase(found);
    curl_multi_remove_handle(multi_, easy);
  }

 private:
  // Runs curl until it has nothing more to do without waiting; a transfer that ends may start
  // the next (a redirect's hop), which curl then begins at once.
  void perform() {
    for (bool ended = true; ended;) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      ended = false;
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
        run_reporting_failure([&] { on_done(result); }, kFailure);
        ended = true;
      }
    }
  }

  CURLM* multi_;
  int longest_wait_ms_ = kLongestWaitMs;
  std::map<CURL*, OnDone> active_;
  std::vector<EasyHandle> kept_;  // not in any transfer; cleaned up before the multi handle

  std::mutex mutex_;  // guards what other threads touch: the posted tasks, the stop, the wait
  std::vector<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool waiting_ = false;  // in curl's wait, or about to be: a post must wake it
};

TransferEngine::TransferEngine() {
  static GlobalInit init;
  core_ = std::make_unique<Core>();
  thread_ = std::thread([core = core_.get()] { core->run(); });
}

TransferEngine::~TransferEngine() {
  core_->stop();  // the loop ends before the transfers go
  thread_.join();
  core_.reset();
}

void TransferEngine::post(std::function<void()> task) {
  core_->post(std::move(task));
}

void TransferEngine::add(CURL* easy, OnDone on_done) {
  core_->add(easy, std::move(on_done));
}

void TransferEngine::remove(CURL* easy) {
  core_->remove(easy);
}

TransferEngine::TakenHandle TransferEngine::take_handle() {
  return core_->take_handle();
}

void TransferEngine::give_back(EasyHandle easy) {
  core_->give_back(std::move(easy));
}

}  // namespace quorvelin::http
