#pragma once
// URLs of the schemes this program speaks (http, https, ws, wss), parsed, resolved and written
// back the way browsers do (WHATWG URL Standard). Any other scheme is refused unless the options
// of a caller that reads URLs it did not write (the proxy's request targets) say otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"

namespace quorvelin::url {

struct Url {
  std::string scheme;    // lower case: "http", "https", "ws" or "wss" unless any_scheme
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  std::string host;      // a lower-case ASCII domain, a dotted IPv4 address or "[IPv6]"
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  std::string path;  // percent-encoded; starts with "/" unless the URL is not of a web scheme
  std::optional<std::string> query;     // without the "?"; present but empty for a bare "?"
  std::optional<std::string> fragment;  // without the "#"
  // Only URLs of other schemes (ParseOptions::any_scheme) lack a host ("mailto:a", "x:/p") or
  // have an opaque path ("mailto:a"'s "a").
  bool has_host = true;
  bool opaque_path = false;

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

// Where a caller's reading differs from the clients'. The defaults are the clients'.
struct ParseOptions {
  // Other schemes are read as the standard reads them (ftp like the web schemes, any other one,
  // file included, with an opaque host after "//" or an opaque path) instead of being refused.
  bool any_scheme = false;
  // Bytes that are not UTF-8 are percent-encoded as they came instead of becoming U+FFFD first,
  // so that what is forwarded names what was asked for.
  bool keep_invalid_utf8 = false;
};

// Parses `input` as an absolute URL, or as a reference against `base` when one is given.
// The error text says why the URL was refused.
Expected<Url> parse(std::string_view input, const Url* base = nullptr, ParseOptions options = {});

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
