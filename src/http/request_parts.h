#pragma once
// The pure rules that turn an HttpRequest into what each hop sends: the URL with its query
// parameters, the checked method, the header set, the body, the cookies carried between hops
// and where a redirect leads.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"
#include "records/http_records.h"
#include "url/url.h"

namespace quorvelin::http {

inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

// Lower-case names, one value each, in the order they were first set.
class HeaderSet {
 public:
  void set(std::string_view name, std::string value);
  const std::string* find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// A byte below 0x20 other than tab, or 0x7F.
bool has_control_character(std::string_view value);

// The first hop's URL: `url` parsed, with the enabled parameters appended form-encoded (a key
// already present as "key=" in the text is skipped). Always has a query, maybe empty.
Expected<url::Url> url_with_params(const std::string& url, const std::vector<KeyValuePair>& params);

// The method upper-cased when it is a token; "Invalid Method" otherwise.
Expected<std::string> checked_method(std::string_view method);

// The first hop's headers: the default User-Agent, the valid enabled headers, and an
// Authorization header from `auth` unless the request has one of its own.
HeaderSet first_hop_headers(const HttpRequest& request);

// The value of the first header entry named Cookie, when that entry is enabled.
std::optional<std::string> own_cookie_header(const std::vector<KeyValuePair>& headers);

// The most one file of a form body may hold, picked in the page or named by its path.
inline constexpr std::size_t kMaxFormFileBytes = std::size_t{64} << 20;

struct RequestBody {
  std::string bytes;
  // The Content-Type the body brings when the request has no enabled one of its own.
  std::optional<std::string> content_type;
  // A multipart body's boundary is known only here, so its type replaces the request's own.
  bool replaces_own_type = false;
};

// The body as the request describes it: form rows for the two form types, else `bodyContent`.
// Fails with "File Error: {}" when a file row cannot be read.
Expected<std::optional<RequestBody>> request_body(const HttpRequest& request);

// Whether setting the request up reads files: a client certificate, or a form row's file named
// by its path.
bool reads_files(const HttpRequest& request);

// Cookies set along the way, each kept for the host that set it.
class CookieJar {
 public:
  // Takes the name and value of one Set-Cookie value; one without "=" is not kept.
  void collect(const std::string& host, std::string_view set_cookie);
  // "name=value" for each cookie kept for `host`.
  std::vector<std::string> parts_for(const std::string& host) const;

 private:
  struct Entry {
    std::string host, name, value;
  };
  std::vector<Entry> entries_;
};

struct RedirectStep {
  std::string method;
  bool keeps_body;
};
// How a redirect answered with `status` changes the method (the text as it stands).
RedirectStep redirect_step(unsigned status, const std::string& method);

}  // namespace quorvelin::http
