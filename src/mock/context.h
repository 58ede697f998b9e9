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

  // The body as JSON: a form body as an object of texts, else the parsed JSON document, else
  // nothing. Parsed on first use only, since most requests never look.
  const std::optional<Json>& bodyJson() const;

 private:
  friend MockRequestContext build_request_context(const MockRequestHead&, std::string_view,
                                                  std::string_view);
  std::string_view raw_body_;  // the request's body bytes, which outlive the context
  mutable std::optional<std::optional<Json>> body_json_;
};

// `body` must outlive the context.
MockRequestContext build_request_context(const MockRequestHead& head, std::string_view body,
                                         std::string_view base_path);

// The one normal form of base paths, request paths and route patterns: "/a/:id/b".
std::string normalize_route_path(std::string_view path);

// application/x-www-form-urlencoded pieces, in order, names and values decoded.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view text);

// {"request": {...}} as templates read it.
Json build_template_context(const MockRequestContext& context);

}  // namespace quorvelin::mock
