#include "http/request_parts.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <filesystem>

#include "platform/regular_file.h"
#include "text/ascii.h"
#include "text/base64.h"

namespace quorvelin::http {
namespace {

std::string trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  auto start = text.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  auto end = text.find_last_not_of(kSpace);
  return std::string(text.substr(start, end - start + 1));
}

// The bytes of a file row and the name and type its part carries.
struct FilePart {
  std::string bytes, filename, content_type;
};

Expected<FilePart> file_part(const KeyValuePair& row) {
  std::string type = row.fileContentType && !row.fileContentType->empty()
                         ? *row.fileContentType
                         : "application/octet-stream";
  if (row.fileContent) {
    if (row.fileContent->size() / 4 * 3 > kMaxFormFileBytes)
      return fail("File Error: " + row.value + " is larger than " +
                  std::to_string(kMaxFormFileBytes >> 20) + " MiB");
    auto bytes = text::base64_decode(*row.fileContent);
    if (!bytes) return fail("File Error: the content of " + row.value + " is not Base64");
    return FilePart{std::move(*bytes), row.value, std::move(type)};
  }
  if (!row.filePath || row.filePath->empty())
    return fail("File Error: no file chosen for " + row.key);
  auto bytes = platform::read_regular_file(*row.filePath, kMaxFormFileBytes);
  if (!bytes) return fail("File Error: " + bytes.error());
  return FilePart{std::move(*bytes), std::filesystem::path(*row.filePath).filename().string(),
                  std::move(type)};
}

// Quotes and line breaks in a multipart name are percent-encoded, as browsers do.
std::string multipart_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

Expected<RequestBody> multipart_body(const std::vector<KeyValuePair>& rows) {
  unsigned char random[12];
  RAND_bytes(random, sizeof random);
  std::string boundary = "----QuorvelinFormBoundary";
  for (unsigned char c : random) boundary += text::kLowerHexDigits[c % 16];

  std::string body;
  for (const auto& row : rows) {
    if (!row.enabled || row.key.empty()) continue;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
            multipart_name(row.key) + "\"";
    if (row.type == "file") {
      auto part = file_part(row);
      if (!part) return part.failure();
      body += "; filename=\"" + multipart_name(part->filename) +
              "\"\r\nContent-Type: " + multipart_name(part->content_type) + "\r\n\r\n";
      body += part->bytes;
    } else {
      body += "\r\n\r\n" + row.value;
    }
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return RequestBody{std::move(body), "multipart/form-data; boundary=" + boundary, true};
}

}  // namespace

void HeaderSet::set(std::string_view name, std::string value) {
  std::string lower = text::ascii_lower(name);
  for (auto& entry : entries_) {
    if (entry.first == lower) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(lower), std::move(value));
}

const std::string* HeaderSet::find(std::string_view name) const {
  std::string lower = text::ascii_lower(name);
  for (const auto& entry : entries_)
    if (entry.first == lower) return &entry.second;
  return nullptr;
}

bool has_control_character(std::string_view value) {
  return std::any_of(value.begin(), value.end(),
                     [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

Expected<url::Url> url_with_params(const std::string& url_text,
                                   const std::vector<KeyValuePair>& params) {
  auto parsed = url::parse(url_text);
  if (!parsed) return fail("Invalid URL");
  std::string query = parsed->query.value_or("");
  for (const auto& param : params) {
    if (!param.enabled || param.key.empty()) continue;
    if (url_text.find(param.key + "=") != std::string::npos) continue;
    if (!query.empty()) query += '&';
    query += url::form_urlencode(param.key) + "=" + url::form_urlencode(param.value);
  }
  parsed->query = std::move(query);
  return parsed;
}

Expected<std::string> checked_method(std::string_view method) {
  std::string upper(method);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (!text::is_http_token(upper)) return fail("Invalid Method");
  return upper;
}

HeaderSet first_hop_headers(const HttpRequest& request) {
  HeaderSet headers;
  headers.set("user-agent", std::string(kDefaultUserAgent));
  bool own_authorization = false;
  for (const auto& header : request.headers) {
    if (!header.enabled || header.key.empty()) continue;
    if (text::equals_ignoring_ascii_case(header.key, "authorization")) own_authorization = true;
    if (!text::is_http_token(header.key) || has_control_character(header.value)) continue;
    headers.set(header.key, header.value);
  }
  if (own_authorization) return headers;

  const Auth& auth = request.auth;
  std::optional<std::string> authorization;
  if (auth.type == "bearer" && auth.bearerToken && !auth.bearerToken->empty())
    authorization = "Bearer " + *auth.bearerToken;
  else if (auth.type == "basic")
    authorization = "Basic " + text::base64_encode(auth.basicUsername.value_or("") + ":" +
                                                   auth.basicPassword.value_or(""));
  if (authorization && !has_control_character(*authorization))
    headers.set("authorization", std::move(*authorization));
  return headers;
}

std::optional<std::string> own_cookie_header(const std::vector<KeyValuePair>& headers) {
  for (const auto& header : headers)
    if (text::equals_ignoring_ascii_case(header.key, "cookie"))
      return header.enabled ? std::optional(header.value) : std::nullopt;
  return std::nullopt;
}

Expected<std::optional<RequestBody>> request_body(const HttpRequest& request) {
  if (request.bodyType == "x-www-form-urlencoded") {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& row : request.bodyParams)
      if (row.enabled && !row.key.empty()) fields.emplace_back(row.key, row.value);
    return std::optional(
        RequestBody{url::form_urlencoded(fields), "application/x-www-form-urlencoded"});
  }
  if (request.bodyType == "form-data") {
    auto body = multipart_body(request.bodyParams);
    if (!body) return body.failure();
    return std::optional(std::move(*body));
  }
  if (!request.bodyContent || request.bodyContent->empty()) return std::optional<RequestBody>();
  return std::optional(RequestBody{*request.bodyContent, std::nullopt});
}

bool reads_files(const HttpRequest& request) {
  if (request.certificate && !request.certificate->path.empty()) return true;
  if (request.bodyType != "form-data") return false;
  return std::ranges::any_of(request.bodyParams, [](const KeyValuePair& row) {
    return row.enabled && !row.key.empty() && row.type == "file" && !row.fileContent;
  });
}

void CookieJar::collect(const std::string& host, std::string_view set_cookie) {
  std::string_view pair = set_cookie.substr(0, set_cookie.find(';'));
  auto equals = pair.find('=');
  if (equals == std::string_view::npos) return;
  std::string name = trim(pair.substr(0, equals));
  std::string value = trim(pair.substr(equals + 1));
  for (auto& entry : entries_) {
    if (entry.host == host && entry.name == name) {
      entry.value = std::move(value);
      return;
    }
  }
  entries_.push_back({host, std::move(name), std::move(value)});
}

std::vector<std::string> CookieJar::parts_for(const std::string& host) const {
  std::vector<std::string> parts;
  for (const auto& entry : entries_)
    if (entry.host == host) parts.push_back(entry.name + "=" + entry.value);
  return parts;
}

RedirectStep redirect_step(unsigned status, const std::string& method) {
  if (status == 307 || status == 308) return {method, true};
  if (status == 303 || method == "POST") return {"GET", false};
  return {method, true};
}

}  // namespace quorvelin::http
