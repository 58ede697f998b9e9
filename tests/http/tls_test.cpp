// HTTPS against a CA made at test time and trusted through SSL_CERT_FILE, with client
// certificates from PKCS#12 archives.

#include <gtest/gtest.h>

#include "support/client_calls.h"
#include "support/test_pki.h"

namespace quorvelin::testing {
namespace {

TEST(HttpTls, TrustsTheStoreNamedBySslCertFile) {
  auto context = pki().server_context();
  TestServer server(answer_with("secure"), context.get());
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200) << response["error"];
  EXPECT_EQ(response["body"], "secure");
}

TEST(HttpTls, ClientCertificatesFromPkcs12) {
  auto context = pki().server_context(Pki::ClientCheck::Required);
  TestServer server(answer_with("secure"), context.get());
  HeadlessBackend backend;
  struct Case {
    Json certificate;
    std::string expected;  // body, or the start of the error
  };
  const Case cases[] = {
      {{{"path", pki().good_p12()}, {"password", "secret"}}, "secure"},
      {{{"path", pki().legacy_p12()}, {"password", "secret"}}, "secure"},
      {{{"path", pki().good_p12()}, {"password", "wrong"}}, "Certificate Error: "},
      {{{"path", pki().good_p12()}, {"password", nullptr}}, "Certificate Error: "},
      {{{"path", pki().garbage()}, {"password", nullptr}}, "Certificate Error: "},
      {{{"path", (pki().folder() / "missing.p12").string()}, {"password", nullptr}},
       "File Error: "},
  };
  for (const auto& c : cases) {
    Json request = request_json(server.url());
    request["certificate"] = c.certificate;
    auto response = execute(backend, request);
    if (response["status"] == 200) {
      EXPECT_EQ(response["body"], c.expected);
    } else {
      EXPECT_TRUE(response["error"].get<std::string>().starts_with(c.expected))
          << response["error"] << " for " << c.certificate;
    }
  }
  // Without a certificate the server refuses the handshake: a failure, not a response.
  Json without = request_json(server.url());
  without["certificate"] = {{"path", ""}, {"password", nullptr}};
  auto refused = execute(backend, without);
  EXPECT_EQ(refused["statusText"], "Error");
}

TEST(HttpTls, AClientCertificateStaysWithItsRequest) {
  auto context = pki().server_context(Pki::ClientCheck::Required);
  TestServer server(answer_with("secure"), context.get());
  HeadlessBackend backend;
  Json with = request_json(server.url());
  with["certificate"] = {{"path", pki().good_p12()}, {"password", "secret"}};
  EXPECT_EQ(execute(backend, with)["body"], "secure");
  // The next request to the same server resumes nothing of the first one's session.
  auto without = execute(backend, request_json(server.url()));
  EXPECT_EQ(without["statusText"], "Error") << without["body"];
  EXPECT_EQ(execute(backend, with)["body"], "secure");
}

}  // namespace
}  // namespace quorvelin::testing
