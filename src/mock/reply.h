#pragma once
// The answer a mock server prepares for one request, and the small helpers every way through the
// pipeline shares.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "mock/body_budget.h"

namespace quorvelin::mock {

class FixedBodyPreview;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct MockReply {
  HeaderList headers;  // names in the letter case they were given
  std::optional<std::string> routeId;
  std::optional<std::string> responseId;
  std::optional<std::string> fault;  // "drop" or "hang"
  std::string body;                  // bytes
  std::string outcome;               // MockOutcome
  std::uint64_t latencyMs = 0;
  std::uint16_t status = 0;  // as configured; may lie outside 100-999
  // What the body holds of a budget (a passed-on answer's), given back when the body goes.
  std::shared_ptr<BodyBudget::Reservation> bodyShare;
  // The log entry's text of `body` when it is the same for every request (log_entry.h); lives in
  // the server snapshot the request holds.
  const FixedBodyPreview* fixedBodyPreview = nullptr;
};

bool has_header(const HeaderList& headers, std::string_view name);

// Removes every pair of that name (ignoring ASCII case) and appends the new pair last.
void set_header(HeaderList& headers, std::string_view name, std::string value);

// A reply with the one header Content-Type: application/json and `object` as compact JSON.
MockReply json_reply(std::uint16_t status, const Json& object, std::string outcome);

}  // namespace quorvelin::mock
