#pragma once
// The opening handshake on a connected stream: the upgrade request with the user's fields,
// and the options the open connection keeps.

#include <boost/asio/awaitable.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/system/error_code.hpp>

#include "websocket/handshake_request.h"
#include "websocket/streams.h"

namespace quorvelin::websocket {

// The server's answer goes to `response`; the result is the handshake's error, if any.
boost::asio::awaitable<boost::system::error_code> upgrade(
    PlainStream& stream, const HandshakeRequest& request,
    boost::beast::websocket::response_type& response);
boost::asio::awaitable<boost::system::error_code> upgrade(
    TlsStream& stream, const HandshakeRequest& request,
    boost::beast::websocket::response_type& response);

}  // namespace quorvelin::websocket
