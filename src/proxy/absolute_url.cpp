#include "proxy/absolute_url.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "text/ascii.h"
#include "text/percent.h"
#include "url/url.h"

namespace quorvelin::proxy {
namespace {

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

bool in_path_encode_set(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
         c == '`' || c == '{' || c == '}';
}

bool in_query_encode_set(unsigned char c, bool special) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' ||
         (special && c == '\'');
}

template <class InSet>
std::string percent_encode(std::string_view text, InSet in_set) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (in_set(c)) {
      text::append_percent_encoded(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool is_single_dot(std::string_view s) {
  return s == "." || text::ascii_lower(s) == "%2e";
}
bool is_double_dot(std::string_view s) {
  std::string l = text::ascii_lower(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Splits on "/", drops "." segments and lets ".." remove the one before, as the standard does.
std::string normalise_path(std::string_view raw) {
  std::vector<std::string_view> segments;
  std::size_t start = raw.starts_with('/') ? 1 : 0;
  while (true) {
    std::size_t slash = raw.find('/', start);
    std::string_view segment =
        raw.substr(start, slash == std::string_view::npos ? raw.npos : slash - start);
    bool last = slash == std::string_view::npos;
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::string out;
  for (std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::uint16_t AbsoluteUrl::effective_port() const {
  return port ? *port : url::default_port(scheme).value_or(0);
}

std::string AbsoluteUrl::origin_form() const {
  return query ? path + "?" + *query : path;
}

std::optional<AbsoluteUrl> parse_absolute_url(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string cleaned;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  std::string_view rest = cleaned;

  std::size_t colon = rest.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(rest[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = rest[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  AbsoluteUrl url;
  url.scheme = text::ascii_lower(rest.substr(0, colon));
  rest.remove_prefix(colon + 1);
  bool special = is_special(url.scheme);

  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos)
    rest = rest.substr(0, hash);

  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  bool has_authority = special || (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/');
  if (has_authority) {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
      authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
      std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty() && after.front() != ':') return std::nullopt;
      if (!after.empty()) port = after.substr(1);
    } else if (std::size_t c = authority.find(':'); c != std::string_view::npos) {
      host = authority.substr(0, c);
      port = authority.substr(c + 1);
    }
    if (host.empty() && special && url.scheme != "file") return std::nullopt;
    for (unsigned char c : host)
      if (c <= 0x20 || c == '<' || c == '>' || c == '^' || c == '|' || c == '%' || c == '/')
        return std::nullopt;
    url.host = text::ascii_lower(host);
    if (!port.empty()) {
      unsigned long value = 0;
      for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535) return std::nullopt;
      }
      if (url::default_port(url.scheme) != value) url.port = static_cast<std::uint16_t>(value);
    }
  }

  std::size_t question = rest.find('?');
  std::string_view path = rest.substr(0, question);
  if (question != std::string_view::npos)
    url.query = percent_encode(rest.substr(question + 1),
                               [&](unsigned char c) { return in_query_encode_set(c, special); });
  if (special || has_authority) {
    std::string slashed(path);
    if (special) std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.empty() && !special) {
      url.path = "";
    } else {
      url.path = normalise_path(percent_encode(slashed, in_path_encode_set));
    }
  } else {
    url.path = percent_encode(path, [](unsigned char c) { return c < 0x20 || c >= 0x7F; });
  }
  return url;
}

}  // namespace quorvelin::proxy
