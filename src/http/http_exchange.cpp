#include "http/http_exchange.h"

#include <boost/system/system_error.hpp>
#include <optional>
#include <system_error>

#include "http/body_sinks.h"
#include "http/client_identity.h"
#include "http/hop_setup.h"
#include "http/request_parts.h"
#include "http/response_head.h"
#include "http/response_record.h"
#include "text/status_phrase.h"
#include "url/url.h"

namespace quorvelin::http {
namespace {

constexpr unsigned kHopLimit = 20;
constexpr std::string_view kOutOfMemory = "Out of memory: the response is too large to hold";

// The system's words for a failed system call, without the call's name.
std::string failure_text(const std::exception& error) {
  if (const auto* boost_error = dynamic_cast<const boost::system::system_error*>(&error))
    return boost_error->code().message();
  if (const auto* std_error = dynamic_cast<const std::system_error*>(&error))
    return std_error->code().message();
  return error.what();
}

class RequestRun : public std::enable_shared_from_this<RequestRun> {
 public:
  RequestRun(EmitPacedEvent emit, HttpRequest request, std::shared_ptr<HttpCancelMap> map,
             Reply reply)
      : emit_(std::move(emit)),
        request_(std::move(request)),
        map_(map),
        limits_(map->decoded_body_limits),
        reply_(std::move(reply)),
        signal_(std::make_shared<CancelSignal>()) {}

  // Steps that need no network; the hops then go on the engine's thread.
  void begin() {
    // Made by the first request; without free descriptors that fails, and the request with it.
    try {
      engine_ = &map_.lock()->engine();
    } catch (const std::exception& error) {
      reply_.resolve(http_response_to_json(error_response(failure_text(error))));
      return;
    }
    {
      std::lock_guard lock(map_.lock()->mutex);
      map_.lock()->entries.insert_or_assign(request_.id, CancelSender(signal_));
    }
    signal_->on_fire([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->cancel();
    });

    if (request_.certificate && !request_.certificate->path.empty()) {
      auto identity = ClientIdentity::load(request_.certificate->path,
                                           request_.certificate->password.value_or(""));
      if (!identity) return finish(error_response(identity.error()));
      identity_ = std::move(*identity);
    }
    auto first_url = url_with_params(request_.url, request_.params);
    if (!first_url) return finish(error_response(first_url.error()));
    target_ = std::move(*first_url);
    first_host_ = target_.host;
    current_method_ = request_.method;
    auto body = request_body(request_);
    if (!body) return finish(error_response(body.error()));
    body_ = std::move(*body);
    own_cookie_ = own_cookie_header(request_.headers);
    hop_limit_ = request_.followRedirects ? kHopLimit : 0;

    engine_->post([self = shared_from_this()] { self->start_hop(); });
  }

 private:
  bool finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

  void finish(HttpResponse response) { finish_with_text(http_response_to_json(response)); }

  // The entry leaves the map before the answer goes, so no caller sees it still registered.
  void finish_with_text(std::string record_text) {
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
      finished_ = true;
    }
    leave_map();
    reply_.resolve(std::move(record_text));
  }

  // From the cancel signal, on whichever thread fired it (the map's lock may be held).
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
      finished_ = true;
      reply_.resolve(http_response_to_json(cancelled_response(start_)));
    }
    if (auto map = map_.lock()) {
      engine_->post([self = shared_from_this()] {
        if (self->easy_) self->engine_->remove(self->easy_.get());
        self->leave_map();
      });
    }
  }

  void leave_map() {
    auto map = map_.lock();
    if (!map) return;
    std::optional<CancelSender> own;  // fired after the lock is released
    {
      std::lock_guard lock(map->mutex);
      auto found = map->entries.find(request_.id);
      if (found != map->entries.end() && found->second.belongs_to(signal_.get())) {
        own.emplace(std::move(found->second));
        map->entries.erase(found);
      }
    }
  }

  HeaderSet hop_headers(const url::Url& target) const {
    HeaderSet headers;
    if (hop_count_ == 0) {
      headers = first_hop_headers(request_);
      if (sends_body() && body_->content_type &&
          (body_->replaces_own_type || !headers.find("content-type")))
        headers.set("content-type", *body_->content_type);
    } else {
      headers.set("user-agent", std::string(kDefaultUserAgent));
      if (sends_body() && body_content_type_) headers.set("content-type", *body_content_type_);
    }
    std::vector<std::string> parts;
    if (own_cookie_ && target.host == first_host_) parts.push_back(*own_cookie_);
    for (auto& part : jar_.parts_for(target.host)) parts.push_back(std::move(part));
    if (!parts.empty()) {
      std::string joined = parts.front();
      for (std::size_t i = 1; i < parts.size(); ++i) joined += "; " + parts[i];
      if (!has_control_character(joined)) headers.set("cookie", std::move(joined));
    }
    return headers;
  }

  bool sends_body() const {
    return body_ && !body_->bytes.empty() && method_ != "GET" && method_ != "HEAD";
  }

  static CURLcode on_ssl_context(CURL*, void* context, void* user) {
    auto* self = static_cast<RequestRun*>(user);
    return self->identity_->apply_to(static_cast<SSL_CTX*>(context)) ? CURLE_OK
                                                                     : CURLE_SSL_CERTPROBLEM;
  }

  // On the engine's thread, with target_ the hop's URL.
  void start_hop() {
    if (finished()) return;
    current_url_ = target_.text();
    auto method = checked_method(current_method_);
    if (!method) return finish(error_response(method.error()));
    method_ = std::move(*method);
    HeaderSet headers = hop_headers(target_);
    if (hop_count_ == 0 && sends_body())
      if (const auto* type = headers.find("content-type")) body_content_type_ = *type;

    // Credentials in the URL, like the auth record's header, go to the first hop only.
    if (hop_count_ > 0) {
      target_.username.clear();
      target_.password.clear();
    }
    auto taken = engine_->take_handle();
    if (!taken.easy) return finish(error_response("Failed to create the HTTP client"));
    if (!taken.reused) prepare_handle(taken.easy.get());
    easy_ = std::move(taken.easy);
    HopCallbacks callbacks{&RequestRun::on_header_line, &RequestRun::on_data,
                           identity_ ? &RequestRun::on_ssl_context : nullptr, this, error_text_};
    auto body = sends_body() ? std::optional<std::string_view>(body_->bytes) : std::nullopt;
    header_lines_ = prepare_hop(easy_.get(), target_, method_, headers, body, callbacks);

    head_.reset();
    engine_->add(easy_.get(),
                 [self = shared_from_this()](CURLcode result) { self->on_done(result); });
  }

  static size_t on_header_line(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<RequestRun*>(user);
    std::string_view line(data, size * count);
    try {
      if (!self->head_.feed(line, self->easy_.get())) return size * count;
      return self->on_head() ? size * count : 0;
    } catch (const std::bad_alloc&) {
      self->out_of_memory_ = true;
      return 0;
    }
  }

  // False stops the transfer (a redirect is followed without reading its body).
  bool on_head() {
    collect_cookies(head_.headers(), current_url_, target_.host, jar_, set_cookies_);
    if (auto next =
            redirect_target(head_.status(), head_.headers(), target_, hop_count_ < hop_limit_)) {
      next_target_.emplace(std::move(*next));
      return false;
    }
    header_map_ = header_map(head_.headers());
    body_kind_ = body_kind(header_map_);
    if (body_kind_.streaming) {
      stream_body_.emplace(
          header_map_, [this](std::string piece) { emit_stream_chunk(std::move(piece)); }, limits_);
    } else {
      curl_off_t length = -1;
      curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      whole_body_.emplace(header_map_, length, limits_);
    }
    return true;
  }

  static size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<RequestRun*>(user);
    // The pages are behind with this stream's chunks: curl keeps these bytes and stops reading
    // until they have caught up.
    if (self->held_) {
      self->paused_ = self->was_paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    std::string_view bytes(data, size * count);
    // Nothing may leave a callback of curl's as an exception: its C frames cannot unwind.
    try {
      if (self->whole_body_) {
        if (!self->whole_body_->add(bytes)) return 0;
        self->received_ += bytes.size();
        return bytes.size();
      }
      self->received_ += bytes.size();
      return self->stream_body_->add(bytes) && !self->stream_text_.cut() ? bytes.size() : 0;
    } catch (const std::bad_alloc&) {
      self->out_of_memory_ = true;
      return 0;
    }
  }

  // Each piece joins the body before its event goes out; none goes out once the call is over.
  void emit_stream_chunk(std::string piece) {
    if (piece.empty()) return;
    std::lock_guard lock(mutex_);
    if (finished_ || !stream_text_.add_text(piece)) return;
    auto resume = [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->engine_->post([self] { self->resume_stream(); });
    };
    if (!emit_("http-stream-chunk", stream_chunk_to_json({request_.id, std::move(piece)}), resume))
      held_ = true;
  }

  // On the engine's thread.
  void resume_stream() {
    held_ = false;
    if (!std::exchange(paused_, false) || finished() || !easy_) return;
    curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
  }

  std::string curl_error(CURLcode result) const {
    return error_text_[0] ? std::string(error_text_) : curl_easy_strerror(result);
  }

  void on_done(CURLcode result) {
    // curl is done with the handle. One that was paused is not kept: what curl held back for it
    // must not reach another transfer.
    if (was_paused_)
      easy_.reset();
    else
      engine_->give_back(std::move(easy_));
    try {
      if (out_of_memory_) return finish(error_response(std::string(kOutOfMemory)));
      take_outcome(result);
    } catch (const std::bad_alloc&) {
      // The answer could not be built: the call fails, the program goes on.
      whole_body_.reset();
      stream_body_.reset();
      finish(error_response(std::string(kOutOfMemory)));
    }
  }

  void take_outcome(CURLcode result) {
    if (next_target_) {
      auto step = redirect_step(head_.status(), current_method_);
      ++hop_count_;
      current_method_ = std::move(step.method);
      if (!step.keeps_body) {
        body_.reset();
        body_content_type_.reset();
      }
      if (!*next_target_) return finish(error_response(next_target_->error()));
      target_ = std::move(**next_target_);
      next_target_.reset();
      return start_hop();
    }
    if (!head_.complete())
      return finish(
          error_response(result == CURLE_OK ? "No response received" : curl_error(result)));
    if (stream_body_ && stream_body_->too_large())
      return finish(error_response(std::string(kBodyTooLarge)));
    HttpResponse response;
    response.status = std::uint16_t(head_.status());
    response.statusText = std::string(text::status_phrase(head_.status()));
    response.headers = std::move(header_map_);
    response.size = received_;
    const bool cut = body_kind_.streaming ? stream_text_.cut() : whole_body_->cut();
    if (body_kind_.streaming) {
      auto transfer_error =
          result == CURLE_OK || cut ? std::nullopt : std::optional<std::string>(curl_error(result));
      response.error = stream_body_->end(std::move(transfer_error));
      if (cut) response.error = body_cut_message(limits_.largest);
    } else {
      if (result != CURLE_OK && !cut)
        return finish(error_response("Failed to read body: " + curl_error(result)));
      response.isJson = body_kind_.is_json;
    }
    response.time = milliseconds_since(start_);
    response.setCookies = std::move(set_cookies_);
    if (!body_kind_.streaming) return finish_with_text(whole_body_->record(std::move(response)));
    std::string record;
    {
      std::lock_guard lock(mutex_);  // no piece follows the stream's end
      record = stream_text_.finish(std::move(response));
    }
    finish_with_text(std::move(record));
  }

  const EmitPacedEvent emit_;
  const HttpRequest request_;
  std::weak_ptr<HttpCancelMap> map_;
  TransferEngine* engine_ = nullptr;  // set before anything can use it
  const DecodedBodyLimits limits_;
  const Clock::time_point start_ = Clock::now();

  std::mutex mutex_;  // guards finished_ and stream_text_; reply_ is for whoever finishes
  Reply reply_;
  bool finished_ = false;
  std::shared_ptr<CancelSignal> signal_;

  std::shared_ptr<const ClientIdentity> identity_;
  std::string first_host_;
  std::optional<std::string> own_cookie_;
  std::optional<RequestBody> body_;
  std::optional<std::string> body_content_type_;  // travels with a body kept on redirects
  CookieJar jar_;
  std::vector<SetCookie> set_cookies_;
  unsigned hop_count_ = 0, hop_limit_ = 0;

  // The current hop; touched only on the engine's thread once the hops have begun.
  url::Url target_;
  std::string current_url_;  // target_ as text, before any credentials are left out
  std::string current_method_, method_;
  std::optional<Expected<url::Url>> next_target_;  // where the head just read redirects to
  EasyHandle easy_;
  HeaderLines header_lines_;
  char error_text_[CURL_ERROR_SIZE] = {};
  ResponseHeadReader head_;

  // The final response.
  HeaderMap header_map_;
  BodyKind body_kind_;
  std::uint64_t received_ = 0;
  std::optional<WholeBody> whole_body_;
  std::optional<EventStreamBody> stream_body_;
  ResponseRecordText stream_text_{limits_.largest};
  bool out_of_memory_ = false;
  // The pages are behind with the chunks (held_), and curl was told to stop reading (paused_,
  // and was_paused_ for good).
  bool held_ = false, paused_ = false, was_paused_ = false;
};

}  // namespace

void start_http_request(EmitPacedEvent emit, HttpRequest request,
                        std::shared_ptr<HttpCancelMap> map, Reply reply) {
  std::make_shared<RequestRun>(std::move(emit), std::move(request), std::move(map),
                               std::move(reply))
      ->begin();
}

void cancel_http_request(HttpCancelMap& map, const std::string& request_id) {
  std::lock_guard lock(map.mutex);
  auto found = map.entries.find(request_id);
  if (found == map.entries.end()) return;
  CancelSender sender = std::move(found->second);
  map.entries.erase(found);
  sender.send();
}

}  // namespace quorvelin::http
