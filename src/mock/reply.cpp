/*
 * Helpers that look up and replace headers whatever their letter case, and build JSON answers.
 */
#include "mock/reply.h"

#include <algorithm>

#include "json/writer.h"
#include "text/ascii.h"

namespace quorvelin::mock {

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& pair) {
    return text::equals_ignoring_ascii_case(pair.first, name);
  });
}

// Erasing first collapses duplicates: setting "x-a" on a list with "X-A" twice leaves one pair, at
// the end, spelled "x-a". Other pairs keep their order.
void set_header(HeaderList& headers, std::string_view name, std::string value) {
  std::erase_if(headers, [&](const auto& pair) {
    return text::equals_ignoring_ascii_case(pair.first, name);
  });
  headers.emplace_back(std::string(name), std::move(value));
}

MockReply json_reply(std::uint16_t status, const Json& object, std::string outcome) {
  MockReply reply;
  reply.headers.emplace_back("Content-Type", "application/json");
  reply.body = json::to_text(object);
  reply.status = status;
  reply.outcome = std::move(outcome);
  return reply;
}

}  // namespace quorvelin::mock
