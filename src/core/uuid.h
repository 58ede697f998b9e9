#pragma once
// Version 4 (random) UUIDs in their lower-case text form.

#include <array>
#include <cstdint>
#include <string>

namespace quorvelin {

// The UUID made of 16 random bytes, with its version and variant bits set.
std::string uuid_v4_from(std::array<std::uint8_t, 16> random);

// A fresh UUID from the operating system's random source.
std::string new_uuid_v4();

}  // namespace quorvelin
