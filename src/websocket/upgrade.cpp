#include "websocket/upgrade.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "websocket/connect.h"

namespace quorvelin::websocket {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

template <class Stream>
asio::awaitable<error_code> handshake(Stream& stream, const HandshakeRequest& request,
                                      beast::websocket::response_type& response) {
  // Bounds the closing handshake too; no idle limit and no keep-alive pings of our own.
  stream.set_option(beast::websocket::stream_base::timeout{
      kOpeningLimit, beast::websocket::stream_base::none(), false});
  stream.set_option(beast::websocket::stream_base::decorator(
      [fields = request.headers, &stream](beast::websocket::request_type& upgrade) {
        std::string library_key(upgrade[beast::http::field::sec_websocket_key]);
        for (const auto& [name, value] : fields) upgrade.set(name, value);
        std::string sent_key(upgrade[beast::http::field::sec_websocket_key]);
        if (sent_key != library_key)
          stream.next_layer().expect_answer_to(std::move(sent_key), std::move(library_key));
      }));
  error_code error;
  co_await stream.async_handshake(response, request.host_field(), request.url.request_target(),
                                  asio::redirect_error(asio::use_awaitable, error));
  co_return error;
}

}  // namespace

asio::awaitable<error_code> upgrade(PlainStream& stream, const HandshakeRequest& request,
                                    beast::websocket::response_type& response) {
  return handshake(stream, request, response);
}

asio::awaitable<error_code> upgrade(TlsStream& stream, const HandshakeRequest& request,
                                    beast::websocket::response_type& response) {
  return handshake(stream, request, response);
}

}  // namespace quorvelin::websocket
