// HTTPS against a CA made at test time and trusted through SSL_CERT_FILE, with client
// certificates from PKCS#12 archives.

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

#include "support/headless_backend.h"
#include "test_server.h"

namespace quorvelin::testing {
namespace {

EVP_PKEY* new_key() {
  return EVP_EC_gen("P-256");
}

X509* new_certificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key,
                      bool ca) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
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
  add(NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (!ca) add(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256());
  return cert;
}

struct Pki {
  std::filesystem::path folder;
  EVP_PKEY *ca_key, *server_key, *client_key;
  X509 *ca, *server, *client;
  std::string good_p12, legacy_p12, garbage;

  Pki() {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    folder =
        std::filesystem::temp_directory_path() / ("quorvelin-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ca_key = new_key();
    ca = new_certificate(ca_key, "Test CA", nullptr, nullptr, true);
    server_key = new_key();
    server = new_certificate(server_key, "127.0.0.1", ca, ca_key, false);
    client_key = new_key();
    client = new_certificate(client_key, "client", ca, ca_key, false);

    std::string ca_file = (folder / "ca.pem").string();
    FILE* out = std::fopen(ca_file.c_str(), "w");
    PEM_write_X509(out, ca);
    std::fclose(out);
    setenv("SSL_CERT_FILE", ca_file.c_str(), 1);

    good_p12 = write_p12("good.p12", NID_aes_256_cbc, NID_aes_256_cbc);
    legacy_p12 = write_p12("legacy.p12", NID_pbe_WithSHA1And40BitRC2_CBC,
                           NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
    garbage = (folder / "garbage.p12").string();
    out = std::fopen(garbage.c_str(), "w");
    std::fputs("not an archive", out);
    std::fclose(out);
  }
  ~Pki() { std::filesystem::remove_all(folder); }

  std::string write_p12(const char* name, int cert_cipher, int key_cipher) {
    char password[] = "secret";
    PKCS12* archive = PKCS12_create(password, "client", client_key, client, nullptr, key_cipher,
                                    cert_cipher, 0, 0, 0);
    std::string path = (folder / name).string();
    FILE* out = std::fopen(path.c_str(), "wb");
    i2d_PKCS12_fp(out, archive);
    std::fclose(out);
    PKCS12_free(archive);
    return path;
  }

  SSL_CTX* server_context(bool require_client) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, server);
    SSL_CTX_use_PrivateKey(context, server_key);
    if (require_client) {
      SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
      X509_STORE_add_cert(SSL_CTX_get_cert_store(context), ca);
    }
    return context;
  }
};

Pki& pki() {
  static Pki instance;
  return instance;
}

Json request_json(const std::string& url, Json certificate = nullptr) {
  return {{"id", "t1"},
          {"url", url},
          {"method", "GET"},
          {"headers", Json::array()},
          {"params", Json::array()},
          {"bodyType", "raw"},
          {"bodyContent", nullptr},
          {"bodyParams", Json::array()},
          {"auth", {{"type", "none"}}},
          {"followRedirects", true},
          {"certificate", certificate}};
}

Json execute(HeadlessBackend& backend, const Json& request) {
  auto answer = backend.invoke("execute_http_request", Json{{"request", request}});
  EXPECT_TRUE(answer.ok) << answer.json;
  return answer.ok ? answer.value() : Json();
}

void answer_ok(const ReceivedRequest&, ServerConnection& connection) {
  connection.write(http_response(200, {}, "secure"));
}

TEST(HttpTls, TrustsTheStoreNamedBySslCertFile) {
  SSL_CTX* context = pki().server_context(false);
  TestServer server(answer_ok, context);
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200) << response["error"];
  EXPECT_EQ(response["body"], "secure");
  server.stop();
  SSL_CTX_free(context);
}

TEST(HttpTls, ClientCertificatesFromPkcs12) {
  SSL_CTX* context = pki().server_context(true);
  TestServer server(answer_ok, context);
  HeadlessBackend backend;
  struct Case {
    Json certificate;
    std::string expected;  // body, or the start of the error
  };
  const Case cases[] = {
      {{{"path", pki().good_p12}, {"password", "secret"}}, "secure"},
      {{{"path", pki().legacy_p12}, {"password", "secret"}}, "secure"},
      {{{"path", pki().good_p12}, {"password", "wrong"}}, "Certificate Error: "},
      {{{"path", pki().good_p12}, {"password", nullptr}}, "Certificate Error: "},
      {{{"path", pki().garbage}, {"password", nullptr}}, "Certificate Error: "},
      {{{"path", (pki().folder / "missing.p12").string()}, {"password", nullptr}}, "File Error: "},
  };
  for (const auto& c : cases) {
    auto response = execute(backend, request_json(server.url(), c.certificate));
    if (response["status"] == 200) {
      EXPECT_EQ(response["body"], c.expected);
    } else {
      EXPECT_TRUE(response["error"].get<std::string>().starts_with(c.expected))
          << response["error"] << " for " << c.certificate;
    }
  }
  // Without a certificate the server refuses the handshake: a failure, not a response.
  auto refused =
      execute(backend, request_json(server.url(), {{"path", ""}, {"password", nullptr}}));
  EXPECT_EQ(refused["statusText"], "Error");
  server.stop();
  SSL_CTX_free(context);
}

}  // namespace
}  // namespace quorvelin::testing
