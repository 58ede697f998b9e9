#pragma once
// Obtaining a command's JSON parameters from the call, with the bridge's error texts:
// "invalid args `{key}` for command `{name}`: {reason}".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "json/json.h"
#include "records/http_records.h"
#include "shell/command_call.h"

namespace quorvelin::commands {

Expected<std::string> text_arg(const CommandCall& call, std::string_view key);
Expected<bool> boolean_arg(const CommandCall& call, std::string_view key);
Expected<std::uint16_t> port_arg(const CommandCall& call, std::string_view key);
Expected<std::vector<WsHeader>> ws_headers_arg(const CommandCall& call);

// The member `key` decoded by a record's `*_from_json`.
template <class Record>
Expected<Record> record_arg(const CommandCall& call, std::string_view key,
                            Expected<Record> (*decode)(const Json&));

namespace detail {
// The member's value, or the error text of the call.
Expected<const Json*> member(const CommandCall& call, std::string_view key);
Failure invalid_args(const CommandCall& call, std::string_view key, std::string_view reason);
}  // namespace detail

template <class Record>
Expected<Record> record_arg(const CommandCall& call, std::string_view key,
                            Expected<Record> (*decode)(const Json&)) {
  auto value = detail::member(call, key);
  if (!value) return value.failure();
  auto record = decode(**value);
  if (!record) return detail::invalid_args(call, key, record.error());
  return record;
}

}  // namespace quorvelin::commands
