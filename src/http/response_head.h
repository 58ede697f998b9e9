#pragma once
// Each response head as curl hands it over line by line, and what the final head tells: the
// cookies it sets, whether it redirects, and how its body is to be read.

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "http/request_parts.h"
#include "http/response_record.h"
#include "url/url.h"

namespace quorvelin::http {

// Collects the header fields of the head in progress; 1xx heads are skipped.
class ResponseHeadReader {
 public:
  // One line with its line end. True at the blank line that ends a head of status 200 or more
  // (curl's response code for `easy`); lines after that (trailers) are ignored.
  bool feed(std::string_view line, CURL* easy);
  void reset();

  bool complete() const { return complete_; }
  unsigned status() const { return status_; }
  const HeaderList& headers() const { return headers_; }

 private:
  HeaderList headers_;
  bool complete_ = false;
  unsigned status_ = 0;
};

// The value of the first header named `lower_name`, or none.
const std::string* first_header(const HeaderList& headers, std::string_view lower_name);

// Appends each visible-ASCII Set-Cookie value to `collected` (with the URL that sent it) and
// keeps it in `jar` for `host`.
void collect_cookies(const HeaderList& headers, const std::string& url_text,
                     const std::string& host, CookieJar& jar, std::vector<SetCookie>& collected);

// Where a head of `status` with these headers redirects to, when it is a redirect to follow;
// a Location that leads to no usable URL fails with "Invalid URL".
std::optional<Expected<url::Url>> redirect_target(unsigned status, const HeaderList& headers,
                                                  const url::Url& current, bool may_follow);

// How the body of the final response is read.
struct BodyKind {
  bool is_json = false;
  bool streaming = false;  // text/event-stream: read frame by frame, each piece an event
};
BodyKind body_kind(const HeaderMap& headers);

}  // namespace quorvelin::http
