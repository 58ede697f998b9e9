/*
 * Builds version 4 UUID text from 16 bytes, which new_uuid_v4() draws from getrandom and hands to
 * uuid_v4_from() for formatting.
 */
#include "core/uuid.h"

#include <sys/random.h>

#include "text/ascii.h"

namespace quorvelin {

std::string uuid_v4_from(std::array<std::uint8_t, 16> random) {
  // Keeps the random low bits and forces the high ones: 0xAB becomes 0x4B here, and 0xFF becomes
  // 0xBF at byte 8.
  random[6] = static_cast<std::uint8_t>((random[6] & 0x0F) | 0x40);
  random[8] = static_cast<std::uint8_t>((random[8] & 0x3F) | 0x80);
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < random.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += text::kLowerHexDigits[random[i] >> 4];
    out += text::kLowerHexDigits[random[i] & 0xF];
  }
  return out;
}

std::string new_uuid_v4() {
  std::array<std::uint8_t, 16> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    // A short read advances filled, so the next call asks just for the missing bytes.
    ssize_t got = getrandom(random.data() + filled, random.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  return uuid_v4_from(random);
}

}  // namespace quorvelin
