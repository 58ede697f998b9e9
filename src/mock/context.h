#pragma once
// The request as every later step of a mock request sees it, built once per request.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.h"
#include "mock/reply.h"

namespace quorvelin::mock {

using TextMap = std::unordered_map<std::string, std::string>;

// What the connection read: the method, the request target and the header fields in order.
struct MockRequestHead {
  std::string method;
  std::string target;
  HeaderList fields;
};

class MockRequestContext {
 public:
  std::string method;
  std::string path;       // as received, base path included, undecoded
  std::string routePath;  // relative to the base path and normalised
  std::string rawQuery;
  std::string bodyText;  // the body as UTF-8 with replacement
  TextMap query;
  TextMap headers;  // lower-case names, repeated fields joined with ", "
  TextMap cookies;
  TextMap params;  // filled by the pipeline after a route matched
  bool inBasePath = false;

  // The request's body bytes as received.
  std::string_view rawBody() const { return raw_body_ ? std::string_view(*raw_body_) : bodyText; }

  // The body as JSON: a form body as an object of texts, else the parsed JSON document, else
  // nothing. Parsed on first use only, since most requests never look; a body over
  // kMaxJsonBodyBytes is never parsed.
  const std::optional<Json>& bodyJson() const;

 private:
  friend MockRequestContext build_request_context(const MockRequestHead&, std::string,
                                                  std::string_view);
  // Only for a body that is not UTF-8: a valid one is `bodyText` itself, held once.
  std::optional<std::string> raw_body_;
  mutable std::optional<std::optional<Json>> body_json_;
};

// The largest body parsed as JSON. A parsed document takes up to about 16 times its text (an
// array of small numbers), so a larger one could take the machine's memory.
inline constexpr std::size_t kMaxJsonBodyBytes = std::size_t{16} << 20;

// Takes the body over, so that the bytes of a large request are held once.
MockRequestContext build_request_context(const MockRequestHead& head, std::string body,
                                         std::string_view base_path);

// The one normal form of base paths, request paths and route patterns: "/a/:id/b".
std::string normalize_route_path(std::string_view path);

// application/x-www-form-urlencoded pieces, in order, names and values decoded.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view text);

// {"request": {...}} as templates read it.
Json build_template_context(const MockRequestContext& context);

}  // namespace quorvelin::mock
