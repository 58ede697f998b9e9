/*
 * Builds self-signed certificates in memory with OpenSSL and hands them out as PEM text. Each
 * shared identity is created on first use and then kept, so all callers see the same certificate
 * and key. A global test environment writes two of them to a temporary file and points
 * SSL_CERT_FILE at it, which has to happen before a client loads its trust store.
 */
#include "test_certificate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace quorvelin::testing {

namespace {

// Turns an OpenSSL free function into a stateless deleter. The function must return void, which is
// why the BIO pointer uses BIO_free_all and not BIO_free, which returns int.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  // The pointer refers to memory the BIO owns and is not NUL-terminated, so the text is copied out
  // by length while the BIO lives.
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void add_extension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is passed as both issuer and subject because it signs itself.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) throw std::runtime_error("bad certificate extension");
  X509_add_ext(cert, extension, -1);
  // X509_add_ext stores a copy, so this one still has to be freed here.
  X509_EXTENSION_free(extension);
}

// Written once, before any test runs, so the client's trust store sees both trusted identities.
class TrustEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() /
                  ("quorvelin-ws-trust-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path_ = folder / "trusted.pem";
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the variable names it.
    std::ofstream(path_) << trusted_identity().certificate_pem
                         << wrongly_named_identity().certificate_pem;
    ::setenv("SSL_CERT_FILE", path_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(path_.parent_path()); }

 private:
  std::filesystem::path path_;
};

// Registration happens during static initialization, ahead of the test run. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kTrust =
    ::testing::AddGlobalTestEnvironment(new TrustEnvironment);

}  // namespace

// At least one of the two lists must be non-empty, since the common name is the first DNS name or,
// failing that, the first address.
TestIdentity make_identity(const std::vector<std::string>& dns_names,
                           const std::vector<std::string>& ip_addresses) {
  KeyPtr key(EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  // Versions count from zero, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(cert.get(), 2);
  // rand may return 0; adding 1 keeps the serial number positive.
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::rand()) + 1);
  // Validity starts an hour in the past, which tolerates small clock differences, and ends a day
  // from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  std::string common_name = dns_names.empty() ? ip_addresses.front() : dns_names.front();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), name);
  std::string alt_names;
  for (const auto& dns : dns_names) alt_names += (alt_names.empty() ? "" : ",") + ("DNS:" + dns);
  for (const auto& ip : ip_addresses) alt_names += (alt_names.empty() ? "" : ",") + ("IP:" + ip);
  add_extension(cert.get(), NID_subject_alt_name, alt_names);
  add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  // Signing comes last because the signature covers the fields and extensions set above.
  X509_sign(cert.get(), key.get(), EVP_sha256());

  BioPtr cert_bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(cert_bio.get(), cert.get());
  BioPtr key_bio(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and loads without a password.
  PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return {bio_text(cert_bio.get()), bio_text(key_bio.get())};
}

const TestIdentity& trusted_identity() {
  static const TestIdentity identity = make_identity({"localhost"}, {"127.0.0.1"});
  return identity;
}

const TestIdentity& wrongly_named_identity() {
  static const TestIdentity identity = make_identity({"elsewhere.invalid"}, {});
  return identity;
}

const TestIdentity& untrusted_identity() {
  // Same names as the trusted identity but a fresh key, and it is not written to the trust file,
  // so trust is the one thing that differs.
  static const TestIdentity identity = make_identity({"localhost"}, {"127.0.0.1"});
  return identity;
}

}  // namespace quorvelin::testing
