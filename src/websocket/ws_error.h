#pragma once
// How WebSocket failures read to the user: the kind of failure, then the lower layer's text.

#include <boost/system/error_code.hpp>
#include <string>

namespace quorvelin::websocket {

// "IO error: ...", "TLS error: ...", "WebSocket protocol error: ..." by the error's origin.
std::string describe_error(const boost::system::error_code& error);

// "HTTP error: 404 Not Found": the server answered the upgrade with another status.
std::string describe_declined_upgrade(unsigned status);

// "101 Switching Protocols": the code and its standard reason phrase, trimmed.
std::string status_text(unsigned status);

inline constexpr const char* kUnsupportedScheme = "URL error: URL scheme not supported";
inline constexpr const char* kNoHostName = "URL error: No host name in the URL";

}  // namespace quorvelin::websocket
