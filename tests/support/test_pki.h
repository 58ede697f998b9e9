#pragma once
// The certificates of every TLS test: a certificate authority made at test time and trusted
// through SSL_CERT_FILE (set before the first test runs, as clients may read it only once), server
// certificates it issues, one from an authority nobody trusts, and a client identity in PKCS#12
// archives.

#include <openssl/provider.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quorvelin::testing {

struct SslContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextDeleter>;

class Pki {
 public:
  Pki();
  ~Pki();
  Pki(const Pki&) = delete;
  Pki& operator=(const Pki&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The authority's certificate, the file SSL_CERT_FILE names.
  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  // The client identity, password "secret": modern ciphers, legacy (RC2/3DES), and a file that is
  // no archive at all.
  const std::string& good_p12() const { return good_p12_; }
  const std::string& legacy_p12() const { return legacy_p12_; }
  const std::string& garbage() const { return garbage_; }

  enum class ClientCheck { None, Required };
  enum class Alpn { None, OfferH2 };
  enum class Leaf {
    Loopback,      // 127.0.0.1 and localhost, issued by the trusted authority
    WronglyNamed,  // issued by the trusted authority for elsewhere.invalid only
    Untrusted,     // 127.0.0.1 and localhost, issued by an authority nobody trusts
  };
  // A server context presenting `leaf`; OfferH2 selects "h2" when the client offers it.
  SslContext server_context(ClientCheck check = ClientCheck::None, Alpn alpn = Alpn::None,
                            Leaf leaf = Leaf::Loopback) const;

 private:
  struct Identity {
    EVP_PKEY* key;
    X509* certificate;
  };
  const Identity& identity(Leaf leaf) const;
  std::string write_p12(const char* name, int cert_cipher, int key_cipher) const;

  // Loaded for the legacy archive, unloaded with the rest so that nothing is left at exit.
  OSSL_PROVIDER* default_provider_;
  OSSL_PROVIDER* legacy_provider_;
  std::filesystem::path folder_;
  Identity ca_, stranger_ca_, server_, wrongly_named_, untrusted_, client_;
  std::string good_p12_, legacy_p12_, garbage_;
};

// One per test process; made (and SSL_CERT_FILE set) on first use.
const Pki& pki();

}  // namespace quorvelin::testing
