#pragma once
// URLs of the schemes this program speaks (http, https, ws, wss), parsed, resolved and written
// back the way browsers do (WHATWG URL Standard). Any other scheme is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"

namespace quorvelin::url {

struct Url {
  std::string scheme;    // lower case: "http", "https", "ws" or "wss"
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  std::string host;      // a lower-case ASCII domain, a dotted IPv4 address or "[IPv6]"
  std::optional<std::uint16_t> port;    // absent when it is the scheme's default
  std::string path;                     // percent-encoded, always starts with "/"
  std::optional<std::string> query;     // without the "?"; present but empty for a bare "?"
  std::optional<std::string> fragment;  // without the "#"

  // The serialisation ("href").
  std::string text() const;
  // Path and query as sent on the request line: "/a?b", "/a?" for an empty query.
  std::string request_target() const;
  std::uint16_t effective_port() const;
  // The host without IPv6 brackets, as a resolver takes it.
  std::string hostname() const;
  bool is_secure() const { return scheme == "https" || scheme == "wss"; }

  friend bool operator==(const Url&, const Url&) = default;
};

// Parses `input` as an absolute URL, or as a reference against `base` when one is given.
// The error text says why the URL was refused.
Expected<Url> parse(std::string_view input, const Url* base = nullptr);

inline Expected<Url> resolve(const Url& base, std::string_view reference) {
  return parse(reference, &base);
}

// The port the scheme implies (80, 443, 21 for ftp), or nothing for schemes without one.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The application/x-www-form-urlencoded byte serialiser: a space becomes "+", and every byte
// other than ASCII letters, digits and "*-._" becomes %XX.
std::string form_urlencode(std::string_view text);
// "k=v&k2=v2", each name and value through form_urlencode.
std::string form_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quorvelin::url
