#include "websocket/upgrade_stream.h"

#include <openssl/sha.h>

#include "text/ascii.h"
#include "text/base64.h"

namespace quorvelin::websocket {

namespace {

// RFC 6455: the Base64 SHA-1 of the key and the protocol's fixed GUID.
std::string accept_for(std::string_view key) {
  std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  return text::base64_encode(
      std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace

std::string with_library_accept(std::string head, std::string_view sent_key,
                                std::string_view library_key) {
  constexpr std::string_view kName = "sec-websocket-accept";
  constexpr std::string_view kBlank = " \t";
  std::size_t end_of_head = head.find("\r\n\r\n");
  // Field lines follow the status line, each after a line break.
  for (std::size_t line = head.find("\r\n"); line < end_of_head; line = head.find("\r\n", line)) {
    line += 2;
    std::size_t line_end = head.find("\r\n", line);
    std::size_t colon = head.find(':', line);
    if (colon >= line_end ||
        !text::equals_ignoring_ascii_case(std::string_view(head).substr(line, colon - line), kName))
      continue;
    std::size_t value = head.find_first_not_of(kBlank, colon + 1);
    std::size_t value_end = head.find_last_not_of(kBlank, line_end - 1) + 1;
    if (value >= value_end) return head;
    if (std::string_view(head).substr(value, value_end - value) == accept_for(sent_key))
      head.replace(value, value_end - value, accept_for(library_key));
    return head;  // the library reads the first such field only
  }
  return head;
}

}  // namespace quorvelin::websocket
