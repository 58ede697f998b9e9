#pragma once
// Owning handles for the OpenSSL objects the proxy makes, the text of OpenSSL's last error,
// adding an extension to a certificate being built, and the TLS 1.3 suites both sides offer.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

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
using ExtensionHandle = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION_free>>;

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

// Adds extension `nid` from its configuration text ("critical,CA:FALSE"). `issuer` is the
// certificate that signs this one (itself when self-signed; null when the extension does not
// refer to it).
inline bool add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  ExtensionHandle extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// The three TLS 1.3 suites, AES-128-GCM first: its SHA-256 key schedule costs a handshake half
// what SHA-384's does. ChaCha20 stays for clients that put it first (no AES in hardware). Should
// OpenSSL refuse the list, its default order stays.
inline void prefer_aes128_suites(SSL_CTX* context) {
  SSL_CTX_set_ciphersuites(
      context, "TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_256_GCM_SHA384");
}

}  // namespace quorvelin::proxy
