/*
 * Checks verify_update_signature() against signatures that MinisignKey makes during the test.
 * Genuine signatures must be accepted, and the refusals run from a table in which each row spoils
 * one input and names the exact message expected, so a refusal for the wrong reason fails too.
 */
#include <gtest/gtest.h>

#include "minisign_fixture.h"
#include "shell/update_signature.h"

namespace quorvelin {
namespace {

using testing::base64;
using testing::MinisignKey;

const std::string kPackage = "#!/bin/sh\necho new version\n";

TEST(UpdateSignature, GoodSignaturesVerify) {
  MinisignKey key;
  // Both values of sign()'s flag must verify, and so must an empty package.
  EXPECT_TRUE(verify_update_signature(kPackage, key.sign(kPackage, true), key.pubkey()));
  EXPECT_TRUE(verify_update_signature(kPackage, key.sign(kPackage, false), key.pubkey()));
  EXPECT_TRUE(verify_update_signature("", key.sign("", true), key.pubkey()));
}

TEST(UpdateSignature, RefusalsNameTheirReason) {
  MinisignKey key, other;
  std::string tampered = kPackage;
  // Replaces the final newline, so the length stays the same and only the content differs.
  tampered.back() = '!';

  // The trusted comment changed after signing: the package signature still holds, the global
  // one does not.
  std::string signature = key.sign(kPackage, true, "timestamp:1\tfile:quorvelin");
  // The file is assembled by hand so that its parts can disagree: the global signature covers the
  // package signature and the first comment, while the file carries a different comment.
  std::string changed_comment = [&] {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(kPackage.data()), kPackage.size(),
                       nullptr, 0);
    std::string package_signature = key.sign_raw(testing::bytes_of(digest, sizeof digest));
    std::string global = key.sign_raw(package_signature + "timestamp:1\tfile:quorvelin");
    return MinisignKey::signature_file("ED" + key.key_id + package_signature,
                                       "timestamp:1\tfile:quorvelin-evil", global);
  }();

  struct Case {
    const char* name;
    std::string data, signature, pubkey, error;
  };
  // The two rows with a foreign key differ in the id. With the borrowed id the key lookup matches
  // and the signature itself must fail; with its own id the mismatch is reported instead.
  const Case cases[] = {
      {"tampered package", tampered, key.sign(kPackage), key.pubkey(),
       "the update package's signature does not verify"},
      {"another key, same id", kPackage, other.sign(kPackage, true, "c", key.key_id), key.pubkey(),
       "the update package's signature does not verify"},
      {"wrong key id", kPackage, other.sign(kPackage), key.pubkey(),
       "the update was signed with another key than the configured one"},
      {"tampered trusted comment", kPackage, changed_comment, key.pubkey(),
       "the update signature's trusted comment does not verify"},
      {"signature not Base64", kPackage, "%%%", key.pubkey(), "the update signature is not Base64"},
      {"signature of two lines", kPackage, base64("untrusted comment: x\nabc\n"), key.pubkey(),
       "the update signature is not a minisign signature"},
      {"public key not Base64", kPackage, key.sign(kPackage), "***",
       "the update public key is not Base64"},
      {"public key of one line", kPackage, key.sign(kPackage), base64("untrusted comment: x\n"),
       "the update public key is not a minisign public key"},
  };
  for (const Case& c : cases) {
    auto verified = verify_update_signature(c.data, c.signature, c.pubkey);
    // Stops here on an unexpected acceptance, since the next line reads an error that would not
    // exist.
    ASSERT_FALSE(verified) << c.name;
    EXPECT_EQ(verified.error(), c.error) << c.name;
  }
  (void)signature;
}

}  // namespace
}  // namespace quorvelin
