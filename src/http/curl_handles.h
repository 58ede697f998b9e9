#pragma once
// Owning handles for curl's easy handles and header lists.

#include <curl/curl.h>

#include <memory>

namespace quorvelin::http {

struct CurlDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderLines = std::unique_ptr<curl_slist, CurlDeleter>;

}  // namespace quorvelin::http
