#pragma once
// Undoing the Content-Encoding a server applied (gzip, deflate or br), whole or piece by piece
// as the bytes arrive.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace quorvelin::http {

inline constexpr std::string_view kBodyTooLarge = "Response body too large";

// How far a compressed body may expand: a small body that decodes to gigabytes would otherwise
// hold the request, and the memory, for a long time.
struct DecodedBodyLimits {
  std::size_t largest = std::size_t(512) << 20;
  // Past `ratio_from` decoded bytes, more than `ratio` decoded bytes per compressed byte is
  // refused: real content rarely expands that much, a bomb always does.
  std::size_t ratio_from = std::size_t(16) << 20;
  std::size_t ratio = 200;
};

class ContentDecoder {
 public:
  // A decoder for `coding` (any case, "x-gzip" too); none for identity or a coding we do not know.
  // Past `limits`, feeding fails with kBodyTooLarge.
  static std::optional<ContentDecoder> for_coding(std::string_view coding,
                                                  const DecodedBodyLimits& limits = {});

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
Expected<std::string> decode_content_encoding(std::string_view bytes, std::string_view coding,
                                              const DecodedBodyLimits& limits = {});

}  // namespace quorvelin::http
