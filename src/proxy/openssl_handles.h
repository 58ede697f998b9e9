#pragma once
// Owning handles for the OpenSSL objects the proxy makes, and the text of OpenSSL's last error.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace quorvelin::proxy {

template <auto Free>
struct OpenSslFree {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};

using KeyHandle = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using CertificateHandle = std::unique_ptr<X509, OpenSslFree<X509_free>>;
using BioHandle = std::unique_ptr<BIO, OpenSslFree<BIO_free>>;

// The reason of the newest queued OpenSSL error (the queue is emptied), or `fallback`.
inline std::string openssl_error(const char* fallback = "unknown error") {
  unsigned long code = 0;
  unsigned long newest = 0;
  while ((code = ERR_get_error()) != 0) newest = code;
  if (newest == 0) return fallback;
  char text[256];
  ERR_error_string_n(newest, text, sizeof text);
  return text;
}

}  // namespace quorvelin::proxy
