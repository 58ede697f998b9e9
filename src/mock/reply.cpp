#include "mock/reply.h"

#include <algorithm>

#include "json/writer.h"

namespace quorvelin::mock {

namespace {
char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& pair) {
    return equals_ignoring_ascii_case(pair.first, name);
  });
}

void set_header(HeaderList& headers, std::string_view name, std::string value) {
  std::erase_if(headers,
                [&](const auto& pair) { return equals_ignoring_ascii_case(pair.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

Reply json_reply(std::uint16_t status, const Json& object, std::string outcome) {
  Reply reply;
  reply.headers.emplace_back("Content-Type", "application/json");
  reply.body = json::to_text(object);
  reply.status = status;
  reply.outcome = std::move(outcome);
  return reply;
}

}  // namespace quorvelin::mock
