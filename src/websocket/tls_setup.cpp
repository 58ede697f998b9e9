#include "websocket/tls_setup.h"

#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

namespace quorvelin::websocket {

namespace {

namespace asio = boost::asio;

bool is_ip_address(const std::string& host) {
  boost::system::error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

}  // namespace

asio::ssl::context& tls_client_context() {
  static asio::ssl::context context = [] {
    asio::ssl::context built(asio::ssl::context::tls_client);
    built.set_default_verify_paths();
    built.set_verify_mode(asio::ssl::verify_peer);
    return built;
  }();
  return context;
}

bool prepare_tls(asio::ssl::stream<asio::ip::tcp::socket>& tls, const std::string& host) {
  if (!is_ip_address(host) && !SSL_set_tlsext_host_name(tls.native_handle(), host.c_str()))
    return false;
  tls.set_verify_callback(asio::ssl::host_name_verification(host));
  return true;
}

}  // namespace quorvelin::websocket
