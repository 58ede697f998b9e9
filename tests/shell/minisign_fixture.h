/*
 * Generates an Ed25519 key pair through libsodium and wraps the public key and signatures in
 * minisign's text layout. Binary lines are Base64-encoded one by one, and the finished file is
 * encoded once more. A signature file carries two signatures: one over the data or its digest, and
 * a global one over the first signature plus the trusted comment. Raw signing and file assembly
 * can also be called separately, so a test can build files whose parts do not match.
 */
#pragma once
// Minisign keys and signatures made in the test, in the Base64-wrapped forms the update feature
// is configured with and receives.

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>

namespace quorvelin::testing {

inline std::string base64(const std::string& bytes) {
  // The macro's length includes the terminating zero that libsodium writes: 3 bytes take 5
  // characters here, and 4 remain after the resize below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

inline std::string bytes_of(const unsigned char* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

struct MinisignKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key;
  std::string key_id;

  MinisignKey() {
    // A repeated sodium_init returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) abort();
    crypto_sign_keypair(public_key.data(), secret_key.data());
    key_id.resize(8);
    randombytes_buf(key_id.data(), key_id.size());
  }

  // Base64 of the two-line public-key file.
  std::string pubkey() const {
    // The encoded key line holds 2 + 8 + 32 = 42 bytes, giving 56 characters. The random id may
    // contain zero bytes, which joining std::string values keeps.
    std::string file = "untrusted comment: minisign public key\n" +
                       base64("Ed" + key_id + bytes_of(public_key.data(), public_key.size())) +
                       "\n";
    return base64(file);
  }

  std::string sign_raw(const std::string& message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key.data());
    return signature;
  }

  // Base64 of the four-line signature file; `prehashed` signs the BLAKE2b-512 digest ("ED").
  std::string sign(const std::string& data, bool prehashed = true,
                   const std::string& trusted_comment = "timestamp:1700000000\tfile:quorvelin",
                   std::string key_id_override = "") const {
    std::string message = data;
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                         data.size(), nullptr, 0);
      message = bytes_of(digest, sizeof digest);
    }
    std::string signature = sign_raw(message);
    // Covers the 64 raw signature bytes followed by the comment's text, without its `trusted
    // comment: ` label, so altering either one invalidates it.
    std::string global = sign_raw(signature + trusted_comment);
    // An override changes only the id written into the file; this key still signs.
    std::string id = key_id_override.empty() ? key_id : key_id_override;
    return signature_file(std::string(prehashed ? "ED" : "Ed") + id + signature, trusted_comment,
                          global);
  }

  static std::string signature_file(const std::string& signature_line, const std::string& comment,
                                    const std::string& global) {
    std::string file = "untrusted comment: signature from minisign secret key\n" +
                       base64(signature_line) + "\ntrusted comment: " + comment + "\n" +
                       base64(global) + "\n";
    return base64(file);
  }
};

}  // namespace quorvelin::testing
