/*
 * Draws 32 bytes from libsodium's generator and spells each as two hex digits, giving 64
 * characters.
 */
#include "shell/page_secret.h"

#include <sodium.h>

#include "text/ascii.h"

namespace quorvelin {

std::string fresh_page_secret() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  std::string secret;
  text::append_lower_hex(secret, {reinterpret_cast<const char*>(bytes), sizeof bytes});
  return secret;
}

}  // namespace quorvelin
