#include "http/hop_setup.h"

#include <cstdlib>

namespace quorvelin::http {

void prepare_handle(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
  // Each call is its own client: no connection is shared with another request.
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  // A handle keeps its TLS sessions from one transfer to the next: a session resumed from another
  // request would carry that request's client certificate.
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  if (const char* file = std::getenv("SSL_CERT_FILE")) curl_easy_setopt(easy, CURLOPT_CAINFO, file);
  if (const char* dir = std::getenv("SSL_CERT_DIR")) curl_easy_setopt(easy, CURLOPT_CAPATH, dir);
}

HeaderLines prepare_hop(CURL* easy, const url::Url& target, const std::string& method,
                        const HeaderSet& headers, std::optional<std::string_view> body,
                        const HopCallbacks& callbacks) {
  auto without_fragment = target;
  without_fragment.fragment.reset();
  curl_easy_setopt(easy, CURLOPT_URL, without_fragment.text().c_str());
  curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.request_target().c_str());
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, callbacks.on_ssl_context);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, callbacks.on_ssl_context ? callbacks.user : nullptr);
  callbacks.error_text[0] = '\0';
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, callbacks.error_text);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, callbacks.on_header_line);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, callbacks.user);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, callbacks.on_data);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, callbacks.user);

  // The method and body start from a plain GET without a body (the body options first: setting
  // them picks POST), whatever an earlier hop on this handle sent.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(-1));
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  const bool custom = method != "GET" && method != "HEAD";
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom ? method.c_str() : nullptr);
  if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  bool usually_has_body = method == "POST" || method == "PUT" || method == "PATCH";
  if (custom && (body || usually_has_body)) {
    std::string_view bytes = body.value_or("");
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bytes.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes.data());
  }

  // Exactly these headers go out: curl's own Accept, Expect and form Content-Type are removed.
  curl_slist* lines = nullptr;
  for (const auto& [name, value] : headers.entries())
    lines = curl_slist_append(lines, (value.empty() ? name + ";" : name + ": " + value).c_str());
  if (!headers.find("accept")) lines = curl_slist_append(lines, "Accept:");
  if (!headers.find("expect")) lines = curl_slist_append(lines, "Expect:");
  if (!headers.find("content-type")) lines = curl_slist_append(lines, "Content-Type:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
  return HeaderLines(lines);
}

}  // namespace quorvelin::http
