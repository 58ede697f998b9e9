#pragma once
// Response bytes to text: a byte-order mark picks UTF-8, UTF-16LE or UTF-16BE (UTF-8 without
// one), malformed sequences become U+FFFD. The charset of the Content-Type is not consulted.

#include <string>
#include <string_view>

namespace quorvelin::http {

// Decodes a body that arrives in pieces: a character split between pieces is completed by the
// later piece.
class BodyTextDecoder {
 public:
  std::string feed(std::string_view bytes);
  // The end of the input: an incomplete character left over becomes U+FFFD.
  std::string finish();

 private:
  enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };
  std::string decode_available(bool last);
  Encoding encoding_ = Encoding::Unknown;
  std::string pending_;
};

}  // namespace quorvelin::http
