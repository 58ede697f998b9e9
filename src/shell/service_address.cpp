/*
 * Splits an address at "://" and decides from the lower-cased scheme and host alone; port, path
 * and user information play no part.
 */
#include "shell/service_address.h"

#include <cctype>
#include <string>

#include "text/ascii.h"

namespace quorvelin {
namespace {

// The host of an address after its scheme, without user information or port.
std::string host_of(std::string_view rest) {
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // For example, "user@LOCALHOST:8080/x" has lost "/x" above, loses "user@" here and ":8080"
  // below, leaving "localhost".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed IPv6 host contains colons itself, so it is cut after ']' and keeps its brackets,
  // as in "[::1]".
  if (authority.starts_with('['))
    return text::ascii_lower(authority.substr(0, authority.find(']') + 1));
  return text::ascii_lower(authority.substr(0, authority.find(':')));
}

}  // namespace

bool is_allowed_service_address(std::string_view url) {
  std::string scheme = text::ascii_lower(url.substr(0, url.find("://")));
  if (url.find("://") == std::string_view::npos) return false;
  std::string host = host_of(url.substr(scheme.size() + 3));
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

}  // namespace quorvelin
