/*
 * Turns a request head and body into a MockRequestContext, and that context into the JSON that
 * templates read. build_request_context splits the target, decodes query, headers and cookies, and
 * derives the route path by removing the configured base path. The body's JSON form is worked out
 * on first use by bodyJson() and cached. Text taken from query, header values and body is made
 * valid UTF-8 on the way in.
 */
#include "mock/context.h"

#include "text/ascii.h"
#include "text/percent.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

std::string_view path_of_target(std::string_view method, std::string_view target) {
  if (method == "CONNECT") return {};
  // The query is cut off first, so a "://" inside it is not taken for a scheme.
  std::string_view rest = target.substr(0, target.find('?'));
  // An absolute-form target names scheme and authority before its path.
  if (std::size_t scheme = rest.find("://");
      scheme != std::string_view::npos && !rest.starts_with("/")) {
    std::size_t path_start = rest.find('/', scheme + 3);
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }
  return rest;
}

// A repeated name keeps its last value: a=1&a=2 gives a=2.
TextMap to_map(std::vector<std::pair<std::string, std::string>> pieces) {
  TextMap map;
  for (auto& [name, value] : pieces) map[std::move(name)] = std::move(value);
  return map;
}

// Splits each piece at its first "=", so "t=a=b" gives t the value "a=b". Pieces without "=" are
// skipped, a repeated name keeps its last value, and values are not percent-decoded.
TextMap parse_cookies(std::string_view header) {
  TextMap cookies;
  while (true) {
    std::size_t end = header.find(';');
    std::string_view piece = text::trim_white_space(header.substr(0, end));
    if (std::size_t equals = piece.find('='); equals != std::string_view::npos)
      cookies[std::string(text::trim_white_space(piece.substr(0, equals)))] =
          std::string(text::trim_white_space(piece.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return cookies;
}

Json text_object(const TextMap& map) {
  Json object = Json::object();
  for (const auto& [name, value] : map) object[name] = value;
  return object;
}

bool only_white_space(std::string_view text) {
  return text::trim_white_space(text).empty();
}

}  // namespace

// Keeps order and repeated names. Splitting comes before decoding, so an encoded %26 or %3D stays
// part of its name or value. Empty pieces are skipped, and a name without "=" gets an empty value.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pieces;
  auto decode = [](std::string_view part) {
    std::string plus_as_space(part);
    // Must come before percent-decoding, or an encoded plus would turn into a space as well:
    // "a+b%2Bc" becomes "a b+c".
    for (char& c : plus_as_space)
      if (c == '+') c = ' ';
    return text::to_valid_utf8(text::percent_decode(plus_as_space));
  };
  while (!text.empty()) {
    std::size_t end = text.find('&');
    std::string_view piece = text.substr(0, end);
    if (!piece.empty()) {
      std::size_t equals = piece.find('=');
      if (equals == std::string_view::npos)
        pieces.emplace_back(decode(piece), std::string());
      else
        pieces.emplace_back(decode(piece.substr(0, equals)), decode(piece.substr(equals + 1)));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return pieces;
}

// Brings paths to one form: a leading slash, no empty segments, no trailing slash and ":name" for
// parameters. " /users//{id}/?x=1" becomes "/users/:id", and an empty path becomes "/".
std::string normalize_route_path(std::string_view path) {
  path = text::trim_white_space(path);
  path = path.substr(0, path.find('?'));
  std::string out;
  out.reserve(path.size() + 1);
  while (!path.empty()) {
    std::size_t end = path.find('/');
    std::string_view segment = path.substr(0, end);
    if (!segment.empty()) {
      out.push_back('/');
      // "{a}.{b}" holds two parameters, not one named "a}.{b".
      if (segment.size() > 2 && segment.front() == '{' &&
          segment.find_first_of("{}", 1) == segment.size() - 1) {
        out.push_back(':');
        out.append(segment.substr(1, segment.size() - 2));
      } else {
        out.append(segment);
      }
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  if (out.empty()) out = "/";
  return out;
}

MockRequestContext build_request_context(const MockRequestHead& head, std::string body,
                                         std::string_view base_path) {
  MockRequestContext context;
  context.method = head.method;
  std::string_view path = path_of_target(head.method, head.target);
  context.path = (path.empty() && head.method != "CONNECT") ? "/" : std::string(path);
  if (std::size_t question = head.target.find('?'); question != std::string::npos)
    context.rawQuery = head.target.substr(question + 1);
  context.query = to_map(parse_form_urlencoded(context.rawQuery));

  for (const auto& [name, value] : head.fields) {
    // Names are lowered so that lookups need one spelling. Repeated fields join in order of
    // arrival: "Accept: a" and "accept: b" give accept the value "a, b".
    auto [entry, inserted] =
        context.headers.try_emplace(text::ascii_lower(name), text::to_valid_utf8(value));
    if (!inserted) {
      entry->second.append(", ");
      entry->second.append(text::to_valid_utf8(value));
    }
  }
  if (auto cookie = context.headers.find("cookie"); cookie != context.headers.end())
    context.cookies = parse_cookies(cookie->second);

  // raw_body_ is filled only when the bytes are not valid UTF-8, so an ordinary body is stored
  // once. In the other case the text is made before the bytes are moved away.
  if (text::is_valid_utf8(body)) {
    context.bodyText = std::move(body);
  } else {
    context.bodyText = text::to_valid_utf8(body);
    context.raw_body_ = std::move(body);
  }

  std::string base = normalize_route_path(base_path);
  if (base == "/") {
    context.routePath = normalize_route_path(context.path);
    context.inBasePath = true;
  } else if (context.path == base) {
    context.routePath = "/";
    context.inBasePath = true;
  } else if (context.path.size() > base.size() && context.path.starts_with(base) &&
             context.path[base.size()] == '/') {
    // The slash after the base is required: with base "/api", "/api/users" routes as "/users",
    // while "/apiary" lies outside.
    context.routePath = normalize_route_path(std::string_view(context.path).substr(base.size()));
    context.inBasePath = true;
  } else {
    // Outside the base path the route path is the full path, unnormalized, and inBasePath is not
    // set.
    context.routePath = context.path;
  }
  return context;
}

// The outer optional tells whether the body was examined, the inner one whether it gave JSON. A
// blank, oversized or unparsable body is cached as nullopt, so it is not parsed again.
const std::optional<Json>& MockRequestContext::bodyJson() const {
  if (body_json_) return *body_json_;
  // Tested before either format is parsed, so the limit covers forms as well as JSON.
  if (rawBody().size() > kMaxJsonBodyBytes) return body_json_.emplace(std::nullopt);
  auto type = headers.find("content-type");
  if (type != headers.end() &&
      type->second.find("application/x-www-form-urlencoded") != std::string::npos) {
    Json form = Json::object();
    // Form fields become string members of one object, and a repeated name keeps its last value.
    for (auto& [name, value] : parse_form_urlencoded(rawBody())) form[name] = value;
    body_json_.emplace(std::move(form));
  } else if (only_white_space(bodyText)) {
    body_json_.emplace(std::nullopt);
  } else if (auto parsed = json::parse(bodyText)) {
    body_json_.emplace(std::move(*parsed));
  } else {
    body_json_.emplace(std::nullopt);
  }
  return *body_json_;
}

// build_request_context does not fill params, so they have to be set before this call to appear
// here.
Json build_template_context(const MockRequestContext& context) {
  Json request = Json::object();
  request["method"] = context.method;
  request["path"] = context.path;
  request["route"] = context.routePath;
  request["url"] = context.rawQuery.empty() ? context.path : context.path + "?" + context.rawQuery;
  request["params"] = text_object(context.params);
  request["query"] = text_object(context.query);
  request["headers"] = text_object(context.headers);
  request["cookies"] = text_object(context.cookies);
  const auto& body = context.bodyJson();
  // Falls back to the plain text when there is no JSON, so a template still sees a body that did
  // not parse.
  request["body"] = body ? *body : Json(context.bodyText);
  // This is the UTF-8 text, not raw_body_, so invalid bytes appear in their converted form.
  request["rawBody"] = context.bodyText;
  Json root = Json::object();
  root["request"] = std::move(request);
  return root;
}

}  // namespace quorvelin::mock
