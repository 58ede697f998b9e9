#pragma once
// Which addresses the shell may talk to for outside services (the cloud service, the update
// endpoint): https anywhere, plain http only on the loopback address.

#include <string_view>

namespace quorvelin {

bool is_allowed_service_address(std::string_view url);

}  // namespace quorvelin
