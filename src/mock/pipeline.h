#pragma once
// One request through a mock server: context, route, preflight, chaos, the answer (CRUD,
// configured response, pass-through or not found), then CORS, delay, the log entry and the
// fault or answer.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "mock/connection/control.h"
#include "mock/context.h"
#include "mock/reply.h"
#include "mock/server_state.h"

namespace quorvelin::mock {

// What the connection sends. The pipeline has already left out headers the wire cannot carry
// and the framing headers, which the connection writes itself.
struct MockHttpAnswer {
  bool abandon = false;  // a fault, or the server stopped: no answer at all
  std::uint16_t status = 200;
  HeaderList headers;
  std::string body;
  bool send_body = true;                               // false for HEAD, 204 and 304
  std::shared_ptr<BodyBudget::Reservation> bodyShare;  // given back once the body is sent
};

// The caller keeps every argument but the body, which the request takes over, alive until the
// answer is back.
boost::asio::awaitable<MockHttpAnswer> handle_mock_request(
    const MockRequestHead& head, std::string body, const std::shared_ptr<MockServerState>& state,
    const std::string& remote_addr, ConnectionControl& control);

// The largest body any request may send; beyond: 413.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 30;

// The largest body the request with this head may send, known before its body is read (a
// request for a CRUD route takes no more than a CRUD write parses), and a larger one's answer.
struct BodyBound {
  std::uint64_t bytes = kMaxBodyBytes;
  MockHttpAnswer refusal;  // 413
};
BodyBound request_body_bound(MockServerState& state, const MockRequestHead& head);

// How long the fault "hang" holds a request (600 s; tests make it short).
void set_hang_duration(std::chrono::milliseconds duration);

}  // namespace quorvelin::mock
