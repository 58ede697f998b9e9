#pragma once
// The completion token of coroutines that take errors as values:
//   auto [error, n] = co_await stream.async_read_some(buffer, use_nothrow);

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorvelin {

inline constexpr auto use_nothrow = boost::asio::as_tuple(boost::asio::use_awaitable);

}  // namespace quorvelin
