#pragma once
// A client certificate with its key, loaded from a PKCS#12 archive, and offered to servers that
// ask for one.

#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "core/expected.h"

namespace quorvelin::http {

class ClientIdentity {
 public:
  // "File Error: {}" when the file cannot be read, "Certificate Error: {}" when it is not a
  // usable archive for the password. Older exports (RC2, 3DES) open too.
  static Expected<std::shared_ptr<const ClientIdentity>> load(const std::string& path,
                                                              const std::string& password);
  struct Token {};  // only load() makes one
  explicit ClientIdentity(Token) {}
  ~ClientIdentity();

  // Puts the certificate, key and chain on a TLS context about to be used.
  bool apply_to(SSL_CTX* context) const;

 private:
  EVP_PKEY* key_ = nullptr;
  X509* certificate_ = nullptr;
  STACK_OF(X509) * chain_ = nullptr;
};

}  // namespace quorvelin::http
