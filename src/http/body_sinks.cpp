/*
 * Consumes a response body piece by piece and turns it into record text or emitted stream pieces.
 * WholeBody writes an uncoded body straight into text_, while a body with a Content-Encoding is
 * collected and decoded in record(). EventStreamBody decompresses, converts to text and emits
 * within each add(). Both remember why add() returned false, so that record() or end() can report
 * it afterwards.
 */
#include "http/body_sinks.h"

#include <algorithm>

namespace quorvelin::http {

WholeBody::WholeBody(const HeaderMap& headers, curl_off_t announced_length,
                     const DecodedBodyLimits& limits)
    : limits_(limits), text_(limits.largest) {
  if (auto coding = headers.find("content-encoding"); coding != headers.end())
    coding_ = coding->second;
  if (announced_length <= 0) return;
  // The announced length is a hint from the server, so it is capped: a header claiming 10 GB
  // reserves no more than limits.largest.
  auto reservation = std::size_t(std::min<curl_off_t>(announced_length, limits.largest));
  if (coding_)
    compressed_.reserve(reservation);
  else
    text_.expect(reservation);
}

bool WholeBody::add(std::string_view bytes) {
  if (!coding_) return text_.add_body(bytes);
  if (compressed_.size() + bytes.size() > limits_.largest) {
    compressed_too_large_ = true;
    return false;
  }
  compressed_.append(bytes);
  return true;
}

std::string WholeBody::record(HttpResponse response) {
  if (compressed_too_large_)
    return http_response_to_json(error_response(std::string(kBodyTooLarge)));
  if (coding_) {
    auto decoded = decode_content_encoding(compressed_, *coding_, limits_);
    // Passing the limits replaces the whole record; any other decoding failure falls through and
    // shows the compressed bytes.
    if (!decoded && decoded.error() == kBodyTooLarge)
      return http_response_to_json(error_response(std::string(kBodyTooLarge)));
    std::string_view body = decoded ? *decoded : compressed_;  // undecodable: as it came
    text_.expect(body.size());
    // In slices, so that a body whose text passes the limit keeps what fits.
    constexpr std::size_t kSlice = std::size_t(1) << 20;
    for (std::size_t at = 0; at < body.size() && text_.add_body(body.substr(at, kSlice));
         at += kSlice) {
    }
    // body may be a view of compressed_, so this has to follow the last slice.
    compressed_ = {};
  }
  if (text_.cut()) response.error = body_cut_message(limits_.largest);
  return text_.finish(std::move(response));
}

EventStreamBody::EventStreamBody(const HeaderMap& headers, EmitPiece emit,
                                 const DecodedBodyLimits& limits)
    : emit_(std::move(emit)) {
  // An unknown coding leaves decompressor_ empty, and add() then passes the bytes on as they came.
  if (auto coding = headers.find("content-encoding"); coding != headers.end())
    decompressor_ = ContentDecoder::for_coding(coding->second, limits);
}

bool EventStreamBody::add(std::string_view bytes) {
  if (!decompressor_) {
    emit_(decoder_.feed(bytes));
    return true;
  }
  auto plain = decompressor_->feed(bytes);
  if (!plain) {
    failure_ = plain.error();
    return false;
  }
  emit_(decoder_.feed(*plain));
  return true;
}

std::optional<std::string> EventStreamBody::end(std::optional<std::string> transfer_error) {
  // After a failed transfer the decoder is not asked to finish: it would report truncated data and
  // hide the transfer's own error.
  if (decompressor_ && !failure_ && !transfer_error) {
    auto rest = decompressor_->finish();
    if (rest)
      emit_(decoder_.feed(*rest));
    else
      failure_ = rest.error();
  }
  std::optional<std::string> error;
  if (failure_)
    error = "Stream interrupted: " + *failure_;
  else if (transfer_error)
    error = "Stream interrupted: " + *transfer_error;
  // Runs after an error too, so that a character cut at the end still goes out as U+FFFD.
  emit_(decoder_.finish());
  return error;
}

}  // namespace quorvelin::http
