// The page socket's queue of outgoing bytes under a real WebSocket on loopback: messages the
// writer encodes itself and the WebSocket's own writes (a message too long to copy, a ping, the
// close frame) reach a reading client whole and in the order written, however many share a
// socket write and however often the queue fills.

#include "shell/gathering_stream.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <string>
#include <thread>
#include <vector>

namespace quorvelin {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::use_awaitable;
using asio::ip::tcp;

std::string message_text(int n) {
  // Lengths around each of the header's three length forms.
  static const std::size_t lengths[] = {0, 1, 125, 126, 127, 3000, 65535, 65536};
  std::string text = std::to_string(n) + ":";
  text.resize(std::max(text.size(), lengths[n % std::size(lengths)]), 'a' + n % 26);
  return text;
}

// Appends `text` as one message, waiting for room as the page's writer does.
asio::awaitable<void> append(GatheringStream& queue, const std::string& text) {
  while (!queue.append_message({text.substr(0, text.size() / 2), text.substr(text.size() / 2)})) {
    beast::error_code error;
    co_await queue.async_wait_for_room(asio::redirect_error(use_awaitable, error));
    if (error) co_return;
  }
}

TEST(GatheringStream, EveryMessageArrivesWholeAndInOrder) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const auto port = acceptor.local_endpoint().port();
  constexpr int kMessages = 400;
  const std::string long_message(3 * GatheringStream::kQueuedBytes, 'L');

  std::vector<std::string> expected;
  for (int n = 0; n < kMessages; ++n) {
    expected.push_back(message_text(n));
    if (n == kMessages / 2) expected.push_back(long_message);
  }

  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
        websocket::stream<GatheringStream> ws(beast::tcp_stream(std::move(socket)));
        co_await ws.async_accept(use_awaitable);
        ws.auto_fragment(false);
        for (int n = 0; n < kMessages; ++n) {
          co_await append(ws.next_layer(), message_text(n));
          if (n == kMessages / 2)
            co_await ws.async_write(asio::buffer(long_message), use_awaitable);
          if (n % 100 == 0) co_await ws.async_ping({}, use_awaitable);
        }
        co_await ws.async_close(websocket::close_code::normal, use_awaitable);
      },
      asio::detached);
  std::thread server([&] { io.run(); });

  // The client reads slowly at first, so the server's queue fills and waits for room.
  asio::io_context client_io;
  websocket::stream<tcp::socket> client(client_io);
  client.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  client.handshake("127.0.0.1", "/");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::string> received;
  beast::error_code error;
  for (;;) {
    beast::flat_buffer buffer;
    client.read(buffer, error);
    if (error) break;
    received.push_back(beast::buffers_to_string(buffer.data()));
  }
  server.join();
  EXPECT_EQ(error, websocket::error::closed) << error.message();
  EXPECT_EQ(client.reason().code, websocket::close_code::normal);
  ASSERT_EQ(received.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(received[i], expected[i]) << "message " << i;
}

}  // namespace
}  // namespace quorvelin
