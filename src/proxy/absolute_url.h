#pragma once
// A proxy request target read as an absolute URL by the shared URL parser, with the proxy's
// reading: any scheme (shown, though only web schemes are forwarded), and bytes that are not
// UTF-8 kept as they came.

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quorvelin::proxy {

struct AbsoluteUrl : url::Url {
  // The path, then "?" and the query when there is one (an empty one too), as written.
  std::string origin_form() const { return query ? path + "?" + *query : path; }
};

inline constexpr url::ParseOptions kRequestTargetReading{.any_scheme = true,
                                                         .keep_invalid_utf8 = true};

inline std::optional<AbsoluteUrl> parse_absolute_url(std::string_view text) {
  auto parsed = url::parse(text, nullptr, kRequestTargetReading);
  if (!parsed) return std::nullopt;
  return AbsoluteUrl{std::move(*parsed)};
}

}  // namespace quorvelin::proxy
