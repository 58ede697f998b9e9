#include "http/http_exchange.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "http/body_text.h"
#include "http/client_identity.h"
#include "http/content_coding.h"
#include "http/curl_handles.h"
#include "http/request_parts.h"
#include "http/response_record.h"
#include "text/status_phrase.h"
#include "url/url.h"

namespace quorvelin::http {
namespace {

constexpr unsigned kHopLimit = 20;
constexpr curl_off_t kLargestReservation = curl_off_t(1) << 30;

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string trim_header_value(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return std::string(text);
}

const std::string* first_header(const HeaderList& headers, std::string_view lower_name) {
  for (const auto& [name, value] : headers)
    if (lower_ascii(name) == lower_name) return &value;
  return nullptr;
}

class RequestRun : public std::enable_shared_from_this<RequestRun> {
 public:
  RequestRun(EmitEvent emit, HttpRequest request, std::shared_ptr<HttpCancelMap> map, Reply reply)
      : emit_(std::move(emit)),
        request_(std::move(request)),
        map_(map),
        engine_(map->engine),
        reply_(std::move(reply)),
        signal_(std::make_shared<CancelSignal>()) {}

  // Steps that need no network; the hops then go on the engine's thread.
  void begin() {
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
    current_url_ = std::move(*first_url);
    first_host_ = url::parse(current_url_)->host;
    current_method_ = request_.method;
    auto body = request_body(request_);
    if (!body) return finish(error_response(body.error()));
    body_ = std::move(*body);
    own_cookie_ = own_cookie_header(request_.headers);
    hop_limit_ = request_.followRedirects ? kHopLimit : 0;

    engine_.post([self = shared_from_this()] { self->start_hop(); });
  }

 private:
  bool finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

  void finish(HttpResponse response) { finish_with_text(http_response_to_json(response)); }

  void finish_with_text(std::string record_text) {
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
      finished_ = true;
      reply_.resolve(std::move(record_text));
    }
    leave_map();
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
      map->engine.post([self = shared_from_this()] {
        if (self->easy_) self->engine_.remove(self->easy_.get());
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
      if (sends_body() && body_->content_type && !headers.find("content-type"))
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

  static int on_ssl_context(CURL*, void* context, void* user) {
    auto* self = static_cast<RequestRun*>(user);
    return self->identity_->apply_to(static_cast<SSL_CTX*>(context)) ? CURLE_OK
                                                                     : CURLE_SSL_CERTPROBLEM;
  }

  void start_hop() {
    if (finished()) return;
    auto target = url::parse(current_url_);
    if (!target) return finish(error_response("Invalid URL"));
    auto method = checked_method(current_method_);
    if (!method) return finish(error_response(method.error()));
    method_ = std::move(*method);
    HeaderSet headers = hop_headers(*target);
    if (hop_count_ == 0 && sends_body())
      if (const auto* type = headers.find("content-type")) body_content_type_ = *type;

    easy_.reset(curl_easy_init());
    if (!easy_) return finish(error_response("Failed to create the HTTP client"));
    CURL* easy = easy_.get();
    target_ = *target;
    auto without_fragment = *target;
    without_fragment.fragment.reset();
    curl_easy_setopt(easy, CURLOPT_URL, without_fragment.text().c_str());
    curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target->request_target().c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    // Each call is its own client: no connection is shared with another request.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (const char* file = std::getenv("SSL_CERT_FILE"))
      curl_easy_setopt(easy, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR")) curl_easy_setopt(easy, CURLOPT_CAPATH, dir);
    if (identity_) {
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &RequestRun::on_ssl_context);
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    }
    error_text_[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &RequestRun::on_header_line);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RequestRun::on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    if (method_ == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
      bool usually_has_body = method_ == "POST" || method_ == "PUT" || method_ == "PATCH";
      if (sends_body() || usually_has_body) {
        const std::string& bytes = sends_body() ? body_->bytes : empty_body_;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bytes.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes.data());
      }
    }

    // Exactly these headers go out: curl's own Accept, Expect and form Content-Type are removed.
    curl_slist* lines = nullptr;
    for (const auto& [name, value] : headers.entries())
      lines = curl_slist_append(lines, (value.empty() ? name + ";" : name + ": " + value).c_str());
    if (!headers.find("accept")) lines = curl_slist_append(lines, "Accept:");
    if (!headers.find("expect")) lines = curl_slist_append(lines, "Expect:");
    if (!headers.find("content-type")) lines = curl_slist_append(lines, "Content-Type:");
    header_lines_.reset(lines);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);

    response_headers_.clear();
    head_complete_ = false;
    redirecting_ = false;
    engine_.add(easy, [self = shared_from_this()](CURLcode result) { self->on_done(result); });
  }

  static size_t on_header_line(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<RequestRun*>(user);
    std::string_view line(data, size * count);
    return self->header_line(line) ? size * count : 0;
  }

  // False stops the transfer (a redirect is followed without reading its body).
  bool header_line(std::string_view line) {
    if (head_complete_) return true;  // trailers
    if (line.starts_with("HTTP/")) {
      response_headers_.clear();
      return true;
    }
    if (line == "\r\n" || line == "\n") {
      long status = 0;
      curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
      if (status < 200) {
        response_headers_.clear();
        return true;
      }
      status_ = unsigned(status);
      head_complete_ = true;
      return on_head();
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    response_headers_.emplace_back(std::string(line.substr(0, colon)),
                                   trim_header_value(line.substr(colon + 1)));
    return true;
  }

  bool on_head() {
    for (const auto& [name, value] : response_headers_) {
      if (lower_ascii(name) != "set-cookie" || !is_visible_ascii(value)) continue;
      set_cookies_.push_back({current_url_, value});
      jar_.collect(target_.host, value);
    }
    const std::string* location = first_header(response_headers_, "location");
    if (status_ >= 300 && status_ <= 399 && hop_count_ < hop_limit_ && location &&
        is_visible_ascii(*location)) {
      auto next = url::resolve(target_, *location);
      next_url_ = next ? next->text() : *location;
      redirecting_ = true;
      return false;
    }
    header_map_ = header_map(response_headers_);
    auto found = header_map_.find("content-type");
    std::string content_type = found == header_map_.end() ? "" : lower_ascii(found->second);
    is_json_ = content_type.find("application/json") != std::string::npos;
    streaming_ = content_type.starts_with("text/event-stream");
    if (auto coding = header_map_.find("content-encoding");
        streaming_ && coding != header_map_.end())
      stream_decompressor_ = ContentDecoder::for_coding(coding->second);
    curl_off_t length = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    compressed_ = header_map_.contains("content-encoding");
    if (length > 0 && !streaming_) {
      if (compressed_)
        compressed_body_.reserve(std::size_t(std::min(length, kLargestReservation)));
      else
        record_text_.expect(std::size_t(std::min(length, kLargestReservation)));
    }
    return true;
  }

  static size_t on_data(char* data, size_t size, size_t count, void* user) {
    return static_cast<RequestRun*>(user)->body_data(std::string_view(data, size * count))
               ? size * count
               : 0;
  }

  // False stops the transfer (a compressed stream that cannot be decoded).
  bool body_data(std::string_view bytes) {
    received_ += bytes.size();
    if (!streaming_) {
      if (compressed_)
        compressed_body_.append(bytes);
      else
        record_text_.add_body(bytes);
      return true;
    }
    if (!stream_decompressor_) {
      emit_stream_chunk(decoder_.feed(bytes));
      return true;
    }
    auto plain = stream_decompressor_->feed(bytes);
    if (!plain) {
      stream_failure_ = plain.error();
      return false;
    }
    emit_stream_chunk(decoder_.feed(*plain));
    return true;
  }

  // The stream's end: what the decompressor still holds, then the text decoder's rest.
  void end_stream(CURLcode result, HttpResponse& response) {
    if (stream_decompressor_ && !stream_failure_ && result == CURLE_OK) {
      auto rest = stream_decompressor_->finish();
      if (rest)
        emit_stream_chunk(decoder_.feed(*rest));
      else
        stream_failure_ = rest.error();
    }
    if (stream_failure_)
      response.error = "Stream interrupted: " + *stream_failure_;
    else if (result != CURLE_OK)
      response.error = "Stream interrupted: " + curl_error(result);
    emit_stream_chunk(decoder_.finish());
  }

  // Each piece joins the body before its event goes out; none goes out once the call is over.
  void emit_stream_chunk(std::string piece) {
    if (piece.empty()) return;
    std::lock_guard lock(mutex_);
    if (finished_) return;
    stream_text_ += piece;
    emit_("http-stream-chunk", stream_chunk_to_json({request_.id, std::move(piece)}));
  }

  std::string curl_error(CURLcode result) const {
    return error_text_[0] ? std::string(error_text_) : curl_easy_strerror(result);
  }

  void on_done(CURLcode result) {
    if (redirecting_) {
      auto step = redirect_step(status_, current_method_);
      ++hop_count_;
      current_method_ = std::move(step.method);
      if (!step.keeps_body) {
        body_.reset();
        body_content_type_.reset();
      }
      current_url_ = std::move(next_url_);
      return start_hop();
    }
    if (!head_complete_)
      return finish(
          error_response(result == CURLE_OK ? "No response received" : curl_error(result)));
    HttpResponse response;
    response.status = std::uint16_t(status_);
    response.statusText = std::string(text::status_phrase(status_));
    response.headers = std::move(header_map_);
    response.size = received_;
    if (streaming_) {
      end_stream(result, response);
      std::lock_guard lock(mutex_);
      response.body = stream_text_;
    } else {
      if (result != CURLE_OK)
        return finish(error_response("Failed to read body: " + curl_error(result)));
      if (compressed_) {
        auto decoded =
            decode_content_encoding(compressed_body_, response.headers.at("content-encoding"));
        record_text_.expect(decoded ? decoded->size() : compressed_body_.size());
        record_text_.add_body(decoded ? *decoded : compressed_body_);  // undecodable: as it came
        compressed_body_ = {};
      }
      response.isJson = is_json_;
    }
    response.time = milliseconds_since(start_);
    response.setCookies = std::move(set_cookies_);
    if (streaming_) return finish(std::move(response));
    finish_with_text(record_text_.finish(std::move(response)));
  }

  const EmitEvent emit_;
  const HttpRequest request_;
  std::weak_ptr<HttpCancelMap> map_;
  TransferEngine& engine_;
  const Clock::time_point start_ = Clock::now();

  std::mutex mutex_;  // guards reply_, finished_ and stream_text_
  Reply reply_;
  bool finished_ = false;
  std::shared_ptr<CancelSignal> signal_;

  std::shared_ptr<const ClientIdentity> identity_;
  std::string first_host_;
  std::optional<std::string> own_cookie_;
  std::optional<RequestBody> body_;
  std::optional<std::string> body_content_type_;  // travels with a body kept on redirects
  const std::string empty_body_;
  CookieJar jar_;
  std::vector<SetCookie> set_cookies_;
  unsigned hop_count_ = 0, hop_limit_ = 0;

  // The current hop; touched only on the engine's thread.
  std::string current_url_, current_method_, method_, next_url_;
  url::Url target_;
  EasyHandle easy_;
  HeaderLines header_lines_;
  char error_text_[CURL_ERROR_SIZE] = {};
  HeaderList response_headers_;
  bool head_complete_ = false, redirecting_ = false;
  unsigned status_ = 0;

  // The final response.
  HeaderMap header_map_;
  bool is_json_ = false, streaming_ = false;
  std::uint64_t received_ = 0;
  bool compressed_ = false;
  std::string compressed_body_;     // kept whole: a body that cannot be decoded is shown as is
  ResponseRecordText record_text_;  // any other body, written into the record as it arrives
  std::optional<ContentDecoder> stream_decompressor_;
  std::optional<std::string> stream_failure_;
  BodyTextDecoder decoder_;
  std::string stream_text_;
};

}  // namespace

void start_http_request(EmitEvent emit, HttpRequest request, std::shared_ptr<HttpCancelMap> map,
                        Reply reply) {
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
