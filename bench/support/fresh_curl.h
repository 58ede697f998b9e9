#pragma once
// The bare libcurl peers of the benchmarks that time user requests: what a user request asks of
// curl (a fresh connection, the body kept in memory), from a fresh handle per request or from one
// handle kept for all of them.

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Keeps one easy handle for all its requests; each still opens a fresh connection.
class ReusedCurl {
 public:
  ReusedCurl() : easy_(curl_easy_init()) {
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
  }
  ReusedCurl(const ReusedCurl&) = delete;
  ReusedCurl& operator=(const ReusedCurl&) = delete;
  ~ReusedCurl() { curl_easy_cleanup(easy_); }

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
  std::string body_;
};

// A fresh handle for the one request.
inline std::size_t fresh_curl_get(const std::string& url) {
  return ReusedCurl().get(url);
}

}  // namespace bench
