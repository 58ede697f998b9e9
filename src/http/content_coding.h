#pragma once
// Undoing the Content-Encoding a server applied (gzip, deflate or br), whole or piece by piece
// as the bytes arrive.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::http {

class ContentDecoder {
 public:
  // A decoder for `coding` (any case, "x-gzip" too); none for identity or a coding we do not know.
  static std::optional<ContentDecoder> for_coding(std::string_view coding);

  ContentDecoder(ContentDecoder&&) noexcept;
  ContentDecoder& operator=(ContentDecoder&&) noexcept;
  ~ContentDecoder();

  // The decoded bytes that `bytes` completes; an error once the data is found to be corrupt.
  Expected<std::string> feed(std::string_view bytes);
  // The end of the input: an error when the compressed data stopped short.
  Expected<std::string> finish();

  class Engine;

 private:
  explicit ContentDecoder(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

// A whole body through ContentDecoder; a body under an unknown coding (or none) comes back as is.
Expected<std::string> decode_content_encoding(std::string_view bytes, std::string_view coding);

}  // namespace quorvelin::http
