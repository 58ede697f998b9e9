#include "proxy_client.h"

#include <curl/curl.h>

#include <boost/asio/read.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace quorvelin::testing {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::size_t append(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

std::size_t append_header(char* data, std::size_t size, std::size_t count, void* target) {
  std::string line(data, size * count);
  auto* headers = static_cast<std::string*>(target);
  if (line.starts_with("HTTP/")) headers->clear();  // keep the last response's head only
  headers->append(line);
  return size * count;
}

}  // namespace

Fetched fetch(const std::string& url, const FetchOptions& options) {
  Fetched fetched;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  std::string proxy = "http://127.0.0.1:" + std::to_string(options.proxy_port);
  if (options.proxy_port != 0) {
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
  }
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  if (options.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (options.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, options.method.c_str());
  }
  if (options.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(options.body->size()));
  }
  curl_slist* headers = nullptr;
  for (const std::string& header : options.headers)
    headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched.headers);
  CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) fetched.error = curl_easy_strerror(result);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return fetched;
}

std::optional<tcp::socket> open_tunnel(asio::io_context& io, std::uint16_t proxy_port,
                                       const std::string& authority) {
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), proxy_port), error);
  if (error) return std::nullopt;
  std::string connect = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
  asio::write(socket, asio::buffer(connect), error);
  std::string answer;
  // Read byte by byte so that nothing after the answer's head is taken from the tunnel.
  char c = 0;
  while (!error && !answer.ends_with("\r\n\r\n")) {
    asio::read(socket, asio::buffer(&c, 1), error);
    if (!error) answer += c;
  }
  if (error || !answer.starts_with("HTTP/1.1 200")) return std::nullopt;
  return socket;
}

}  // namespace quorvelin::testing
