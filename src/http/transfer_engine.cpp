#include "http/transfer_engine.h"

#include <boost/asio/defer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/runtime.h"

namespace quorvelin::http {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using Executor = asio::io_context::executor_type;

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Enough for the requests a user runs side by side; more handles are made and dropped as needed.
constexpr std::size_t kKeptHandles = 8;

}  // namespace

class TransferEngine::Core : public std::enable_shared_from_this<Core> {
  // One socket curl waits on. The descriptor only watches it: curl opens and closes the socket.
  struct Watch {
    Watch(const Executor& executor, curl_socket_t socket)
        : descriptor(executor, socket), socket(socket) {}
    asio::posix::stream_descriptor descriptor;
    curl_socket_t socket;
    int wanted = CURL_POLL_NONE;
    bool reading = false, writing = false;
    bool gone = false;  // curl let go of it; waits still pending end without effect
  };

 public:
  explicit Core(asio::io_context& io)
      : executor_(io.get_executor()), timer_(executor_), multi_(curl_multi_init()) {
    // Without a multi handle no transfer would ever end.
    if (!multi_) throw std::runtime_error("Failed to create the HTTP client");
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Core::on_socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Core::on_timer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  }

  // With the event loop no longer running, so nothing else touches the engine.
  ~Core() {
    stopped_ = true;
    timer_.cancel();
    for (auto& entry : active_) curl_multi_remove_handle(multi_, entry.first);
    active_.clear();
    kept_.clear();
    curl_multi_cleanup(multi_);
    for (auto& [socket, watch] : watches_) forget(*watch);
  }

  const Executor& executor() const { return executor_; }
  bool stopped() const { return stopped_; }

  EasyHandle take_handle() {
    if (kept_.empty()) return EasyHandle(curl_easy_init());
    EasyHandle easy = std::move(kept_.back());
    kept_.pop_back();
    return easy;
  }

  void give_back(EasyHandle easy) {
    if (!easy || kept_.size() >= kKeptHandles) return;
    curl_easy_reset(easy.get());
    kept_.push_back(std::move(easy));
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
  static int on_socket(CURL*, curl_socket_t socket, int what, void* user, void* watch_pointer) {
    auto* self = static_cast<Core*>(user);
    if (what == CURL_POLL_REMOVE) {
      if (watch_pointer) self->drop_watch(socket);
      return 0;
    }
    if (self->stopped_) return 0;
    auto* watch = static_cast<Watch*>(watch_pointer);
    if (!watch) {
      self->drop_watch(socket);  // a number curl closed unannounced and opened again
      auto made = std::make_shared<Watch>(self->executor_, socket);
      watch = made.get();
      self->watches_[socket] = std::move(made);
      curl_multi_assign(self->multi_, socket, watch);
    }
    watch->wanted = what;
    self->arm(self->watches_.at(socket));
    return 0;
  }

  static int on_timer(CURLM*, long timeout_ms, void* user) {
    auto* self = static_cast<Core*>(user);
    if (self->stopped_) return 0;
    if (timeout_ms < 0) {
      self->timer_.cancel();
      return 0;
    }
    if (timeout_ms == 0) {
      // Deferred: runs on this thread after the current handler, without waking another.
      self->timer_.cancel();
      asio::defer(self->executor_, [weak = self->weak_from_this()] {
        if (auto core = weak.lock(); core && !core->stopped_) core->act(CURL_SOCKET_TIMEOUT, 0);
      });
      return 0;
    }
    self->timer_.expires_after(std::chrono::milliseconds(timeout_ms));
    self->timer_.async_wait([weak = self->weak_from_this()](error_code error) {
      if (auto core = weak.lock(); core && !error && !core->stopped_)
        core->act(CURL_SOCKET_TIMEOUT, 0);
    });
    return 0;
  }

  void arm(const std::shared_ptr<Watch>& watch) {
    if ((watch->wanted & CURL_POLL_IN) && !watch->reading) {
      watch->reading = true;
      wait(watch, asio::posix::stream_descriptor::wait_read, CURL_CSELECT_IN);
    }
    if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) {
      watch->writing = true;
      wait(watch, asio::posix::stream_descriptor::wait_write, CURL_CSELECT_OUT);
    }
  }

  void wait(const std::shared_ptr<Watch>& watch, asio::posix::stream_descriptor::wait_type type,
            int event) {
    watch->descriptor.async_wait(type, [weak = weak_from_this(), watch, event](error_code error) {
      (event == CURL_CSELECT_IN ? watch->reading : watch->writing) = false;
      auto core = weak.lock();
      if (!core || core->stopped_ || watch->gone) return;
      core->act(watch->socket, error ? CURL_CSELECT_ERR : event);
      if (!watch->gone) core->arm(watch);
    });
  }

  void drop_watch(curl_socket_t socket) {
    auto found = watches_.find(socket);
    if (found == watches_.end()) return;
    forget(*found->second);
    watches_.erase(found);
  }

  // Stops watching without closing: the socket is curl's.
  static void forget(Watch& watch) {
    watch.gone = true;
    watch.descriptor.release();
  }

  void act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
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
  }

  Executor executor_;
  asio::steady_timer timer_;
  CURLM* multi_;
  bool stopped_ = false;
  std::map<CURL*, OnDone> active_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  std::vector<EasyHandle> kept_;  // not in any transfer; cleaned up before the multi handle
};

struct TransferEngine::OwnThread {
  explicit OwnThread(asio::io_context& io)
      : work(asio::make_work_guard(io)),
        thread([&io] { run_reporting_failures(io, "HTTP transfers"); }) {}
  ~OwnThread() {
    work.reset();
    work.get_executor().context().stop();
    thread.join();
  }
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;
};

TransferEngine::TransferEngine() : own_io_(std::make_unique<asio::io_context>(1)) {
  static GlobalInit init;
  core_ = std::make_shared<Core>(*own_io_);
  own_thread_ = std::make_unique<OwnThread>(*own_io_);
}

TransferEngine::~TransferEngine() {
  own_thread_.reset();  // the loop stops before the transfers go
  core_.reset();
}

void TransferEngine::post(std::function<void()> task) {
  asio::post(core_->executor(), [weak = std::weak_ptr(core_), task = std::move(task)] {
    if (auto core = weak.lock(); core && !core->stopped()) task();
  });
}

void TransferEngine::add(CURL* easy, OnDone on_done) {
  core_->add(easy, std::move(on_done));
}

void TransferEngine::remove(CURL* easy) {
  core_->remove(easy);
}

EasyHandle TransferEngine::take_handle() {
  return core_->take_handle();
}

void TransferEngine::give_back(EasyHandle easy) {
  core_->give_back(std::move(easy));
}

}  // namespace quorvelin::http
