#include "http/client_identity.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include "platform/regular_file.h"

namespace quorvelin::http {
namespace {

// A certificate archive holds a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxArchiveBytes = std::size_t{16} << 20;

// Archives from older tools use RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider. Loading
// it puts the default provider out of automatic use, so that one is loaded by name too. Both are
// unloaded at exit, before OpenSSL's own clean-up, which runs later because it was registered
// first.
class LoadedProviders {
 public:
  LoadedProviders()
      : default_(OSSL_PROVIDER_load(nullptr, "default")),
        legacy_(OSSL_PROVIDER_load(nullptr, "legacy")) {}
  LoadedProviders(const LoadedProviders&) = delete;
  LoadedProviders& operator=(const LoadedProviders&) = delete;
  ~LoadedProviders() {
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    if (default_) OSSL_PROVIDER_unload(default_);
  }

 private:
  OSSL_PROVIDER* default_;
  OSSL_PROVIDER* legacy_;
};

void load_legacy_provider() {
  static const LoadedProviders providers;
}

std::string openssl_error_text(const char* fallback) {
  unsigned long code = ERR_get_error();
  unsigned long last = code;
  while (unsigned long next = ERR_get_error()) last = next;
  ERR_clear_error();
  if (code == 0) return fallback;
  char buffer[256];
  ERR_error_string_n(last, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

ClientIdentity::~ClientIdentity() {
  EVP_PKEY_free(key_);
  X509_free(certificate_);
  sk_X509_pop_free(chain_, X509_free);
}

Expected<std::shared_ptr<const ClientIdentity>> ClientIdentity::load(const std::string& path,
                                                                     const std::string& password) {
  auto bytes = platform::read_regular_file(path, kMaxArchiveBytes);
  if (!bytes) return fail("File Error: " + bytes.error());

  load_legacy_provider();
  ERR_clear_error();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  PKCS12* archive = d2i_PKCS12(nullptr, &data, long(bytes->size()));
  if (!archive) return fail("Certificate Error: " + openssl_error_text("not a PKCS#12 archive"));

  auto identity = std::make_shared<ClientIdentity>(Token{});
  int parsed = PKCS12_parse(archive, password.c_str(), &identity->key_, &identity->certificate_,
                            &identity->chain_);
  PKCS12_free(archive);
  if (!parsed) return fail("Certificate Error: " + openssl_error_text("cannot open the archive"));
  if (!identity->key_ || !identity->certificate_)
    return fail("Certificate Error: the archive holds no certificate with its private key");
  return std::shared_ptr<const ClientIdentity>(std::move(identity));
}

bool ClientIdentity::apply_to(SSL_CTX* context) const {
  if (SSL_CTX_use_certificate(context, certificate_) != 1) return false;
  if (SSL_CTX_use_PrivateKey(context, key_) != 1) return false;
  for (int i = 0; chain_ && i < sk_X509_num(chain_); ++i) {
    X509* extra = sk_X509_value(chain_, i);
    X509_up_ref(extra);
    if (SSL_CTX_add_extra_chain_cert(context, extra) != 1) {
      X509_free(extra);
      return false;
    }
  }
  return true;
}

}  // namespace quorvelin::http
