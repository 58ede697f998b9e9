#pragma once
// Where the final response's body goes as it arrives: read whole into the record's text, or
// as an event stream whose decoded pieces go out one by one.

#include <curl/curl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/body_text.h"
#include "http/content_coding.h"
#include "http/response_record.h"

namespace quorvelin::http {

class WholeBody {
 public:
  // `announced_length`: the Content-Length, or -1.
  WholeBody(const HeaderMap& headers, curl_off_t announced_length, const DecodedBodyLimits& limits);
  // False stops the transfer: the body passed the limits.
  bool add(std::string_view bytes);
  // The record's JSON text: `response` with the body, decoded when the server compressed it;
  // a body cut at the limit keeps its start and says so in `error`; a compressed body past the
  // limits gives the error record.
  std::string record(HttpResponse response);
  bool cut() const { return compressed_too_large_ || text_.cut(); }

 private:
  DecodedBodyLimits limits_;
  std::optional<std::string> coding_;  // the Content-Encoding, when there is one
  std::string compressed_;  // kept whole: a body that cannot be decoded is shown as it came
  bool compressed_too_large_ = false;
  ResponseRecordText text_;  // any other body, written into the record as it arrives
};

class EventStreamBody {
 public:
  using EmitPiece = std::function<void(std::string piece)>;
  EventStreamBody(const HeaderMap& headers, EmitPiece emit, const DecodedBodyLimits& limits);
  // False stops the transfer (compressed data that cannot be decoded).
  bool add(std::string_view bytes);
  // The data decoded past the limits: the request ends with the error record.
  bool too_large() const { return failure_ == kBodyTooLarge; }
  // The stream's end (`transfer_error`: why the transfer failed, if it did): the rest goes out,
  // and the result is the record's error, if any.
  std::optional<std::string> end(std::optional<std::string> transfer_error);

 private:
  EmitPiece emit_;
  std::optional<ContentDecoder> decompressor_;
  std::optional<std::string> failure_;
  BodyTextDecoder decoder_;
};

}  // namespace quorvelin::http
