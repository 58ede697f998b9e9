#pragma once
// Opening an address in the user's default browser or mail program through xdg-open.

#include <string_view>

#include "core/expected.h"

namespace quorvelin {

// Only http, https, mailto and tel addresses whose scheme is followed by a word character.
bool is_openable_url(std::string_view url);

// Starts xdg-open with the address as its one argument (no shell in between) and reaps it in
// the background.
Expected<void> open_url(std::string_view url);

}  // namespace quorvelin
