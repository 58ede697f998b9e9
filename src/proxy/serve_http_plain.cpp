// The proxy's plain-TCP client side.

#include "proxy/serve_http_template.h"

namespace quorvelin::proxy {

template awaitable<> serve_http<beast::tcp_stream>(ClientConnection&, beast::tcp_stream&,
                                                   beast::flat_buffer&, std::optional<std::string>);

}  // namespace quorvelin::proxy
