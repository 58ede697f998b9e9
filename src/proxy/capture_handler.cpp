#include "proxy/capture_handler.h"

#include <algorithm>
#include <boost/beast/http/field.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "proxy/capture_rules.h"
#include "text/ascii.h"
#include "text/status_phrase.h"
#include "text/utf8.h"

namespace quorvelin::proxy {
namespace http = boost::beast::http;
namespace {

template <class Fields>
HeaderMap captured_headers(const Fields& fields, bool join_set_cookie) {
  HeaderMap headers;
  std::string name;  // one buffer for every lower-cased name
  for (const auto& field : fields) {
    name.assign(field.name_string());
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    capture_header(headers, name, field.value(), join_set_cookie);
  }
  return headers;
}

}  // namespace

CaptureHandler::CaptureHandler(std::shared_ptr<EventOutlet> events,
                               std::shared_ptr<SessionStore> store,
                               std::shared_ptr<SequenceCounter> counter)
    : shared_(std::make_shared<const Shared>(
          Shared{std::move(events), std::move(store), std::move(counter)})) {}

CaptureHandler::CaptureHandler(const CaptureHandler& other)
    : shared_(other.shared_), pending_(other.pending_) {}

CaptureHandler::~CaptureHandler() {
  if (!pending_) return;
  Pending pending = std::move(*pending_);
  pending_.reset();
  ProxySession session = std::move(pending.session);
  session.statusText = "Aborted";
  session.time = elapsed_ms(pending.started);
  finish(std::move(session));
}

void CaptureHandler::capture_request(Request& request,
                                     std::chrono::system_clock::time_point received_at,
                                     std::size_t keep) {
  capture_request(request, received_at, keep, parse_absolute_url(request.target()));
}

void CaptureHandler::capture_request(Request& request,
                                     std::chrono::system_clock::time_point received_at,
                                     std::size_t keep,
                                     const std::optional<AbsoluteUrl>& target_url) {
  ProxySession session;
  session.method = text::to_valid_utf8(request.method_string());
  session.url = text::to_valid_utf8(request.target());
  session.sequence = shared_->counter->next();
  session.id = new_session_id();
  session.timestamp = rfc3339_utc(received_at);
  session.requestHeaders = captured_headers(request.base(), false);
  const std::string& body = request.body();
  session.requestSize = body.size();
  session.requestBodyCut = body.size() > keep;
  if (!body.empty())
    session.requestBody = text::to_valid_utf8(std::string_view(body).substr(0, keep));

  for (http::field removed :
       {http::field::accept_encoding, http::field::if_none_match, http::field::if_modified_since,
        http::field::if_match, http::field::if_unmodified_since, http::field::if_range})
    request.erase(removed);

  // The target is shown as text made valid UTF-8; one that had to change is read again as shown.
  TargetParts parts = session.url == request.target()
                          ? split_target(session.method, session.url, target_url)
                          : split_target(session.method, session.url);
  session.host = std::move(parts.host);
  session.path = std::move(parts.path);
  session.protocol = std::move(parts.protocol);

  if (session.method == "CONNECT") {
    session.status = 200;
    session.statusText = "Connection Established";
    session.requestSize = 0;
    session.requestBody.reset();
    session.requestBodyCut = false;
    std::string summary = session_summary_to_json(session);
    shared_->store->push(std::move(session));
    shared_->events->emit(kSessionStartEvent, summary);
    shared_->events->emit(kSessionEvent, summary);
    return;
  }
  // The summary form holds the first fourteen fields only, which is what it writes.
  std::string summary = session_summary_to_json(session);
  pending_ = Pending{std::move(session), std::chrono::steady_clock::now()};
  shared_->events->emit(kSessionStartEvent, summary);
}

SharedBody CaptureHandler::capture_response(Response& response, std::uint64_t whole_size) {
  auto body = std::make_shared<const std::string>(std::move(response.body()));
  response.body().clear();
  unsigned status = response.result_int();
  HeaderMap headers = captured_headers(response.base(), true);
  std::optional<std::string> content_type;
  for (const auto& field : response.base()) {
    if (text::equals_ignoring_ascii_case(field.name_string(), "content-type") &&
        is_capturable_header_value(field.value()))
      content_type = std::string(field.value());
  }
  if (!pending_) return body;
  Pending pending = std::move(*pending_);
  pending_.reset();

  ProxySession session = std::move(pending.session);
  session.status = static_cast<std::uint16_t>(status);
  session.statusText = std::string(text::status_phrase(status, text::StatusPhrases::proxy_capture));
  session.responseHeaders = std::move(headers);
  session.responseSize = std::max<std::uint64_t>(body->size(), whole_size);
  session.responseBodyCut = session.responseSize > body->size();
  session.isResponseJson =
      content_type && content_type->find("application/json") != std::string::npos;
  SharedBody shown_as_is;
  if (is_shown_as_is(content_type, *body)) {
    shown_as_is = body;
  } else {
    session.responseBody = shown_response_body(content_type, *body);
  }
  session.contentType = std::move(content_type);
  session.time = elapsed_ms(pending.started);
  finish(std::move(session), std::move(shown_as_is));
  return body;
}

void CaptureHandler::finish(ProxySession session, SharedBody response_body) {
  std::string summary = session_summary_to_json(session);
  shared_->store->push(std::move(session), std::move(response_body));
  shared_->events->emit(kSessionEvent, summary);
}

}  // namespace quorvelin::proxy
