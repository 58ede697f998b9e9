#pragma once

#include <string>

namespace quorvelin {

// A fresh 256-bit secret as 64 lower-case hex digits: what a page must present before the back
// end takes a frame from it. The random source (sodium_init) must be ready.
std::string fresh_page_secret();

}  // namespace quorvelin
