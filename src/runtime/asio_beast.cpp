// Asio's and Beast's own compiled code, built once for the whole program instead of in every file
// that includes them (every target builds with their separate-compilation switches).

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
