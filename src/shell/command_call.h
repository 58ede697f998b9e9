#pragma once
// One call of the interface as the shell hands it over: a name, the arguments (normally a JSON
// object; a carrier may deliver a raw byte payload instead) and the reply handle.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "json/json.h"
#include "records/reply.h"

namespace quorvelin {

using RawPayload = std::vector<std::uint8_t>;
using CallArguments = std::variant<Json, RawPayload>;

struct CommandCall {
  std::string name;
  CallArguments arguments;
  Reply reply;
};

}  // namespace quorvelin
