#include "websocket/ws_error.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>

#include "text/status_phrase.h"

namespace quorvelin::websocket {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

bool is_resolver_error(const boost::system::error_code& error) {
  return error.category() == asio::error::get_netdb_category() ||
         error.category() == asio::error::get_addrinfo_category();
}

bool is_tls_error(const boost::system::error_code& error) {
  return error.category() == asio::error::get_ssl_category() ||
         error.category() == asio::ssl::error::get_stream_category();
}

bool is_protocol_error(const boost::system::error_code& error) {
  return error.category() ==
             beast::websocket::make_error_code(beast::websocket::error::closed).category() ||
         error.category() ==
             beast::http::make_error_code(beast::http::error::bad_version).category();
}

// Empty for a code without a registered phrase.
std::string reason_phrase(unsigned status) {
  return std::string(text::status_phrase(status));
}

}  // namespace

std::string describe_error(const boost::system::error_code& error) {
  if (is_resolver_error(error)) return "IO error: could not resolve to any address";
  if (is_tls_error(error)) return "TLS error: " + error.message();
  if (is_protocol_error(error)) return "WebSocket protocol error: " + error.message();
  return "IO error: " + error.message();
}

std::string describe_declined_upgrade(unsigned status) {
  std::string phrase = reason_phrase(status);
  return "HTTP error: " + std::to_string(status) + " " +
         (phrase.empty() ? "<unknown status code>" : phrase);
}

std::string status_text(unsigned status) {
  std::string phrase = reason_phrase(status);
  return phrase.empty() ? std::to_string(status) : std::to_string(status) + " " + phrase;
}

}  // namespace quorvelin::websocket
