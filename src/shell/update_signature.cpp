/*
 * Checks update data against a minisign signature and public key, both handed over as Base64 of
 * the whole minisign text. The outer Base64 is removed, the text is split into lines, and the
 * lines that hold binary data are decoded once more. The key is parsed first, then the signature;
 * their key ids must match before two Ed25519 checks run, one over the data or its digest and one
 * over the first signature plus the trusted comment. The first step that fails ends the check with
 * a message.
 */
#include "shell/update_signature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quorvelin {
namespace {

constexpr std::size_t kKeyIdBytes = 8;

// Line breaks and blanks are removed beforehand; with no ignore list and no end pointer, libsodium
// then fails on any other stray or trailing character. Empty input decodes to an empty string, so
// callers check the size.
std::optional<std::string> base64_decoded(std::string_view text) {
  std::string trimmed;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t') trimmed += c;
  std::string out(trimmed.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), trimmed.data(),
                        trimmed.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line, but inner blank lines count: "a\n\nb\n" gives three, so
  // the fixed line indexes used later stay true to the text.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

Expected<PublicKey> parse_public_key(std::string_view pubkey_base64) {
  auto file = base64_decoded(pubkey_base64);
  if (!file) return fail("the update public key is not Base64");
  auto lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
    return fail("the update public key is not a minisign public key");
  auto raw = base64_decoded(lines[1]);
  // Two algorithm letters, 8 id bytes and 32 key bytes make 42; the size is tested first so that
  // both indexes stay in range.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' ||
      (*raw)[1] != 'd')
    return fail("the update public key is not a minisign Ed25519 key");
  PublicKey key;
  std::copy_n(raw->begin() + 2, kKeyIdBytes, key.id.begin());
  std::copy_n(raw->begin() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES, key.key.begin());
  return key;
}

}  // namespace

Expected<void> verify_update_signature(std::string_view data, std::string_view signature_base64,
                                       std::string_view pubkey_base64) {
  if (sodium_init() < 0) return fail("the signature library cannot start");
  auto key = parse_public_key(pubkey_base64);
  if (!key) return key.failure();

  auto file = base64_decoded(signature_base64);
  if (!file) return fail("the update signature is not Base64");
  auto lines = lines_of(*file);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(kTrusted))
    return fail("the update signature is not a minisign signature");
  auto signature = base64_decoded(lines[1]);
  auto global = base64_decoded(lines[3]);
  if (!signature || signature->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES)
    return fail("the update signature is not a minisign signature");

  std::string algorithm = signature->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED")
    return fail("the update signature uses an unknown algorithm");
  // Comparing the ids first gives a mix-up of keys its own message instead of a plain verification
  // failure.
  if (std::memcmp(key->id.data(), signature->data() + 2, kKeyIdBytes) != 0)
    return fail("the update was signed with another key than the configured one");
  // Points into the buffer of `signature`, which must stay unchanged until both checks are done.
  const auto* signature_bytes =
      reinterpret_cast<const unsigned char*>(signature->data() + 2 + kKeyIdBytes);

  // "ED" signs the BLAKE2b-512 digest of the file, "Ed" the file itself.
  std::string message(data);
  if (algorithm == "ED") {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest;
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    message.assign(reinterpret_cast<const char*>(digest.data()), digest.size());
  }
  if (crypto_sign_verify_detached(signature_bytes,
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key->key.data()) != 0)
    return fail("the update package's signature does not verify");

  // The trusted comment is signed together with the signature.
  std::string comment = lines[2].substr(kTrusted.size());
  // The signed bytes are the 64 raw signature bytes followed by the comment without its prefix, so
  // the comment "v2" makes 66 bytes. This ties the comment to this very signature: one taken from
  // another signature fails.
  std::string signed_comment(reinterpret_cast<const char*>(signature_bytes), crypto_sign_BYTES);
  signed_comment += comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key->key.data()) != 0)
    return fail("the update signature's trusted comment does not verify");
  return {};
}

}  // namespace quorvelin
