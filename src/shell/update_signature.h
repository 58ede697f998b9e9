#pragma once
// The minisign (Ed25519) check of an update package. Both the public key and the signature come
// as Base64 of minisign's own two-line and four-line files.

#include <string_view>

#include "core/expected.h"

namespace quorvelin {

// Succeeds only when `signature_base64` is a signature by `pubkey_base64`'s key over `data`,
// and its trusted comment is the one that key signed.
Expected<void> verify_update_signature(std::string_view data, std::string_view signature_base64,
                                       std::string_view pubkey_base64);

}  // namespace quorvelin
