#pragma once
// The bare libcurl peer of the benchmarks that time user requests: what a user request asks of
// curl, a fresh handle and connection, the body kept in memory.

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The body's size; a failed request ends the benchmark.
inline std::size_t fresh_curl_get(const std::string& url) {
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  if (code != CURLE_OK) {
    std::fprintf(stderr, "curl: %s\n", curl_easy_strerror(code));
    std::exit(1);
  }
  return body.size();
}

}  // namespace bench
