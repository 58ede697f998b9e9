#pragma once
// The hooks the proxy engine calls for every exchange: the request before it is forwarded, the
// response before it reaches the client, and the end of the request's handling. Each request is
// served by its own copy of the run's handler; a copy destroyed with a request still pending
// records that request as aborted.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "proxy/absolute_url.h"
#include "proxy/event_outlet.h"
#include "proxy/session_store.h"
#include "records/result_records.h"

namespace quorvelin::proxy {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

class CaptureHandler {
 public:
  CaptureHandler(std::shared_ptr<EventOutlet> events, std::shared_ptr<SessionStore> store,
                 std::shared_ptr<SequenceCounter> counter);
  CaptureHandler(const CaptureHandler& other);
  CaptureHandler& operator=(const CaptureHandler&) = delete;
  ~CaptureHandler();

  // Records the request, keeping the first `keep` bytes of its body, and strips its compression
  // and validator headers. `received_at` is the moment its head arrived, before the body was
  // read.
  void capture_request(Request& request, std::chrono::system_clock::time_point received_at,
                       std::size_t keep = SIZE_MAX);
  // The same for a request whose target the caller has read already: `target_url` is it as an
  // absolute URL, or nothing when it is not one.
  void capture_request(Request& request, std::chrono::system_clock::time_point received_at,
                       std::size_t keep, const std::optional<AbsoluteUrl>& target_url);
  // Records the response of the pending request. Its body moves into the body returned, which
  // is what the client is sent; the stored session shares it when it shows the body as it is.
  // `whole_size`, when larger, is the size of a body of which only this first part was kept.
  SharedBody capture_response(Response& response, std::uint64_t whole_size = 0);

  bool pending() const { return pending_.has_value(); }

 private:
  struct Pending {
    ProxySession session;  // request side filled in
    std::chrono::steady_clock::time_point started;
  };

  // What every copy shares, behind one count: copies are made for every request, on every
  // thread at once.
  struct Shared {
    std::shared_ptr<EventOutlet> events;
    std::shared_ptr<SessionStore> store;
    std::shared_ptr<SequenceCounter> counter;
  };

  void finish(ProxySession session, SharedBody response_body = nullptr);

  std::shared_ptr<const Shared> shared_;
  std::optional<Pending> pending_;
};

}  // namespace quorvelin::proxy
