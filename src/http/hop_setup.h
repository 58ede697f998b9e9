#pragma once
// One hop as a curl transfer: the target, method, exactly the given headers and the body, on a
// connection of its own, with no proxy and no redirect following of curl's own.

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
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

struct HopTransfer {
  EasyHandle easy;
  HeaderLines header_lines;
};

// `method` as checked_method gives it; `body` (none: no body) must outlive the transfer.
Expected<HopTransfer> prepare_hop(const url::Url& target, const std::string& method,
                                  const HeaderSet& headers, std::optional<std::string_view> body,
                                  const HopCallbacks& callbacks);

}  // namespace quorvelin::http
