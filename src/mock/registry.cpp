/*
 * Builds the status record of a running server, adding a second URL with the machine's own network
 * address when the server is exposed.
 */
#include "mock/registry.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace quorvelin::mock {

MockRegistry::MockRegistry() = default;
MockRegistry::~MockRegistry() = default;

MockServerStatus build_mock_server_status(const std::string& id, const RunningMockServer& server) {
  MockServerStatus status;
  status.id = id;
  status.running = true;
  status.port = server.port;
  status.url = "http://localhost:" + std::to_string(server.port);
  // Without an address, for example when there is no route out, lanUrl is left as it was.
  if (server.exposeLan)
    if (auto address = find_lan_address())
      status.lanUrl = "http://" + *address + ":" + std::to_string(server.port);
  return status;
}

std::optional<std::string> find_lan_address() {
  namespace ip = boost::asio::ip;
  boost::asio::io_context io;
  boost::system::error_code error;
  ip::udp::socket socket(io);
  socket.open(ip::udp::v4(), error);
  // Port 0 takes any free port; the connect then makes the system choose a route, and with it the
  // local address read below.
  if (!error) socket.bind(ip::udp::endpoint(ip::address_v4::any(), 0), error);
  // A documentation-free public address; connecting a UDP socket sends nothing.
  if (!error) socket.connect(ip::udp::endpoint(ip::make_address_v4("8.8.8.8"), 80), error);
  if (error) return std::nullopt;
  auto local = socket.local_endpoint(error);
  if (error) return std::nullopt;
  return local.address().to_string();
}

}  // namespace quorvelin::mock
