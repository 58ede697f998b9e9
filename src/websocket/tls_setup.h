#pragma once
// The client side of TLS: peers verified against the system trust store (SSL_CERT_FILE and
// SSL_CERT_DIR apply), with the server name sent and checked.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <string>

namespace quorvelin::websocket {

boost::asio::ssl::context& tls_client_context();

// SNI for a host name (not for an address) and the host-name check of the peer's certificate;
// false when the name cannot be set.
bool prepare_tls(boost::asio::ssl::stream<boost::asio::ip::tcp::socket>& tls,
                 const std::string& host);

}  // namespace quorvelin::websocket
