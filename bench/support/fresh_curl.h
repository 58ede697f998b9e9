#pragma once
// The bare libcurl peers of the benchmarks that time user requests: what a user request asks of
// curl (a fresh connection, the body kept in memory), from a fresh handle per request or from one
// handle kept for all of them.

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bench {

// The User-Agent header every user request carries (the HTTP benchmark checks that it is the
// back end's): a peer given it formats the same header line as the back end does.
inline constexpr std::string_view kClientUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

inline std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Keeps one easy handle for all its requests; each still opens a fresh connection. With
// `user_agent` each request sends that User-Agent header, as a header line of its own as the back
// end sends it; without, none.
class ReusedCurl {
 public:
  explicit ReusedCurl(std::string_view user_agent = {}) : easy_(curl_easy_init()) {
    if (!user_agent.empty()) {
      headers_ = curl_slist_append(nullptr, ("user-agent: " + std::string(user_agent)).c_str());
      curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
  }
  ReusedCurl(const ReusedCurl&) = delete;
  ReusedCurl& operator=(const ReusedCurl&) = delete;
  ~ReusedCurl() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }

  // The body's size; a failed request ends the benchmark.
  std::size_t get(const std::string& url) {
    body_.clear();
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    CURLcode code = curl_easy_perform(easy_);
    if (code != CURLE_OK) {
      std::fprintf(stderr, "curl: %s\n", curl_easy_strerror(code));
      std::exit(1);
    }
    return body_.size();
  }

 private:
  CURL* easy_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

// A fresh handle for the one request.
inline std::size_t fresh_curl_get(const std::string& url) {
  return ReusedCurl().get(url);
}

}  // namespace bench
