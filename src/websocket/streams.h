#pragma once
// The two kinds of open WebSocket stream: plain TCP ("ws") and TLS ("wss").

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <memory>
#include <variant>

#include "websocket/upgrade_stream.h"

namespace quorvelin::websocket {

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
using PlainStream = boost::beast::websocket::stream<UpgradeStream<boost::asio::ip::tcp::socket>>;
using TlsStream = boost::beast::websocket::stream<
    UpgradeStream<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>>;
// Each bound to the strand its connection runs on.
using OpenStream = std::variant<std::unique_ptr<PlainStream>, std::unique_ptr<TlsStream>>;

}  // namespace quorvelin::websocket
