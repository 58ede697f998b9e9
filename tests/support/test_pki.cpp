/*
 * Builds throwaway keys, certificates and archives in a folder named by process id, and makes TLS
 * server contexts from them. The constructor creates both authorities first, since they sign the
 * leaf certificates, then writes the authority file, points SSL_CERT_FILE at it and writes the
 * client archives. A single instance is shared through pki(), and a GoogleTest environment forces
 * its creation before the tests run.
 */
#include "test_pki.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvelin::testing {
namespace {

// Without an issuer the certificate names itself as issuer, is signed with its own key and is
// marked as an authority; with one, it becomes a leaf signed by issuer_key. issuer and issuer_key
// therefore have to be given together.
X509* new_certificate(EVP_PKEY* key, const char* name, const char* alt_names, X509* issuer,
                      EVP_PKEY* issuer_key) {
  X509* cert = X509_new();
  // X.509 numbers versions from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  // Shared by all calls, so that certificates of one issuer get different serial numbers.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // Starting an hour in the past tolerates small clock differences; the end is 24 hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  };
  add(NID_basic_constraints, issuer ? "CA:FALSE" : "critical,CA:TRUE");
  if (alt_names) add(NID_subject_alt_name, alt_names);
  X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256());
  return cert;
}

// A fresh P-256 key and its certificate, issued by `issuer` (self-signed, an authority, without).
template <class Issuer>
auto make_identity(const char* name, const char* alt_names, const Issuer* issuer) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = issuer
                          ? new_certificate(key, name, alt_names, issuer->certificate, issuer->key)
                          : new_certificate(key, name, alt_names, nullptr, nullptr);
  return Issuer{key, certificate};
}

constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";

int select_h2(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* in,
              unsigned in_length, void*) {
  // The client's list is a run of length-prefixed names, so each step skips the length byte and
  // its name. For "http/1.1" followed by "h2", i goes from 0 to 9, where the length is 2 and 9 + 3
  // just fits the 12 bytes.
  for (unsigned i = 0; i < in_length; i += 1u + in[i]) {
    if (in[i] == 2 && i + 3 <= in_length && std::memcmp(in + i + 1, "h2", 2) == 0) {
      *out = in + i + 1;
      *out_length = 2;
      return SSL_TLSEXT_ERR_OK;
    }
  }
  // The handshake goes on without a negotiated protocol instead of failing.
  return SSL_TLSEXT_ERR_NOACK;
}

}  // namespace

Pki::Pki()
    : default_provider_(OSSL_PROVIDER_load(nullptr, "default")),
      legacy_provider_(OSSL_PROVIDER_load(nullptr, "legacy")) {
  // The process id keeps test programs running at the same time out of each other's folders.
  folder_ =
      std::filesystem::temp_directory_path() / ("quorvelin-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder_);
  // With a null issuer the template cannot deduce its type, so it is named here; the leaves below
  // deduce it from the authority's address.
  ca_ = make_identity<Identity>("Test CA", nullptr, nullptr);
  stranger_ca_ = make_identity<Identity>("Stranger CA", nullptr, nullptr);
  server_ = make_identity("127.0.0.1", kLoopbackNames, &ca_);
  wrongly_named_ = make_identity("elsewhere.invalid", "DNS:elsewhere.invalid", &ca_);
  untrusted_ = make_identity("127.0.0.1", kLoopbackNames, &stranger_ca_);
  client_ = make_identity("client", kLoopbackNames, &ca_);

  FILE* out = std::fopen(ca_file().c_str(), "w");
  PEM_write_X509(out, ca_.certificate);
  std::fclose(out);
  setenv("SSL_CERT_FILE", ca_file().c_str(), 1);

  good_p12_ = write_p12("good.p12", NID_aes_256_cbc, NID_aes_256_cbc);
  legacy_p12_ = write_p12("legacy.p12", NID_pbe_WithSHA1And40BitRC2_CBC,
                          NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
  garbage_ = (folder_ / "garbage.p12").string();
  out = std::fopen(garbage_.c_str(), "w");
  std::fputs("not an archive", out);
  std::fclose(out);
}

Pki::~Pki() {
  std::filesystem::remove_all(folder_);
  // The list copies only the pointers, so each certificate and key is freed once. The providers
  // are unloaded after the objects that may depend on them.
  for (const Identity& each : {ca_, stranger_ca_, server_, wrongly_named_, untrusted_, client_}) {
    X509_free(each.certificate);
    EVP_PKEY_free(each.key);
  }
  OSSL_PROVIDER_unload(legacy_provider_);
  OSSL_PROVIDER_unload(default_provider_);
}

const Pki::Identity& Pki::identity(Leaf leaf) const {
  switch (leaf) {
    case Leaf::WronglyNamed:
      return wrongly_named_;
    case Leaf::Untrusted:
      return untrusted_;
    case Leaf::Loopback:
      break;
  }
  return server_;
}

std::string Pki::write_p12(const char* name, int cert_cipher, int key_cipher) const {
  char password[] = "secret";
  // PKCS12_create takes the key's cipher before the certificate's, the reverse of this method's
  // own parameters.
  PKCS12* archive = PKCS12_create(password, "client", client_.key, client_.certificate, nullptr,
                                  key_cipher, cert_cipher, 0, 0, 0);
  std::string path = (folder_ / name).string();
  FILE* out = std::fopen(path.c_str(), "wb");
  i2d_PKCS12_fp(out, archive);
  std::fclose(out);
  PKCS12_free(archive);
  return path;
}

SslContext Pki::server_context(ClientCheck check, Alpn alpn, Leaf leaf) const {
  SslContext context(SSL_CTX_new(TLS_server_method()));
  // OpenSSL takes its own references to the certificate and key, so freeing the context leaves the
  // identity intact.
  SSL_CTX_use_certificate(context.get(), identity(leaf).certificate);
  SSL_CTX_use_PrivateKey(context.get(), identity(leaf).key);
  if (check == ClientCheck::Required) {
    // SSL_VERIFY_PEER alone would still let in a client that presents no certificate; the second
    // flag makes that handshake fail.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context.get()), ca_.certificate);
  }
  if (alpn == Alpn::OfferH2) SSL_CTX_set_alpn_select_cb(context.get(), select_h2, nullptr);
  return context;
}

const Pki& pki() {
  static Pki instance;
  return instance;
}

namespace {

// Made before the first test of a program that uses it, so that no client has read its trust
// store before SSL_CERT_FILE names the authority.
class PkiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { pki(); }
};

// Registered during static initialisation, before main can start the tests; GoogleTest then owns
// and deletes the environment.
[[maybe_unused]] ::testing::Environment* const kPki =
    ::testing::AddGlobalTestEnvironment(new PkiEnvironment);

}  // namespace

}  // namespace quorvelin::testing
