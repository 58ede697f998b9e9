#pragma once
// One hop as a curl transfer: the target, method, exactly the given headers and the body, on a
// connection of its own (no TLS session resumed either), with no proxy and no redirect
// following of curl's own.

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

#include "http/curl_handles.h"
#include "http/request_parts.h"
#include "url/url.h"

namespace quorvelin::http {

// Where curl hands what arrives; `user` is passed to each function.
struct HopCallbacks {
  curl_write_callback on_header_line;
  curl_write_callback on_data;
  curl_ssl_ctx_callback on_ssl_context;  // null: no client identity
  void* user;
  char* error_text;  // CURL_ERROR_SIZE bytes
};

// Sets on a new handle, once, what every hop has in common: no proxy, curl's own redirect
// following off, a connection and TLS session of its own, the trusted certificates.
void prepare_handle(CURL* easy);

// Sets `easy`, a handle made ready by prepare_handle and maybe used by earlier hops, up for the
// hop: every option that differs between hops is set anew, so nothing of an earlier hop stays.
// `method` as checked_method gives it; `body` (none: no body) and the header lines returned
// must outlive the transfer.
HeaderLines prepare_hop(CURL* easy, const url::Url& target, const std::string& method,
                        const HeaderSet& headers, std::optional<std::string_view> body,
                        const HopCallbacks& callbacks);

}  // namespace quorvelin::http
