#pragma once
// Self-signed server identities for TLS tests, and the trust file that SSL_CERT_FILE names.

#include <string>
#include <vector>

namespace quorvelin::testing {

struct TestIdentity {
  std::string certificate_pem;
  std::string private_key_pem;
};

// A self-signed certificate for the given DNS names and IP addresses.
TestIdentity make_identity(const std::vector<std::string>& dns_names,
                           const std::vector<std::string>& ip_addresses);

// The identity for "localhost" and 127.0.0.1, trusted through SSL_CERT_FILE.
const TestIdentity& trusted_identity();
// Trusted as well, but issued for another name only.
const TestIdentity& wrongly_named_identity();
// Not trusted.
const TestIdentity& untrusted_identity();

}  // namespace quorvelin::testing
