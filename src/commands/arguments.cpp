#include "commands/arguments.h"

#include "json/decode.h"

namespace quorvelin::commands {

namespace detail {

Failure invalid_args(const CommandCall& call, std::string_view key, std::string_view reason) {
  return fail("invalid args `" + std::string(key) + "` for command `" + call.name +
              "`: " + std::string(reason));
}

Expected<const Json*> member(const CommandCall& call, std::string_view key) {
  const Json* arguments = std::get_if<Json>(&call.arguments);
  if (!arguments)
    return invalid_args(call, key,
                        "command " + call.name + " expected a value for key " + std::string(key) +
                            " but the IPC call used a bytes payload");
  if (arguments->is_object()) {
    // A member whose value is null is present; the decoders refuse it.
    if (auto it = arguments->find(key); it != arguments->end()) return &*it;
  }
  return invalid_args(call, key,
                      "command " + call.name + " missing required key " + std::string(key));
}

}  // namespace detail

namespace {

template <class T>
Expected<T> plain_arg(const CommandCall& call, std::string_view key) {
  auto value = detail::member(call, key);
  if (!value) return value.failure();
  T decoded{};
  if (auto result = json::decode_into(**value, decoded); !result)
    return detail::invalid_args(call, key, result.error());
  return decoded;
}

}  // namespace

Expected<std::string> text_arg(const CommandCall& call, std::string_view key) {
  return plain_arg<std::string>(call, key);
}

Expected<bool> boolean_arg(const CommandCall& call, std::string_view key) {
  return plain_arg<bool>(call, key);
}

Expected<std::uint16_t> port_arg(const CommandCall& call, std::string_view key) {
  return plain_arg<std::uint16_t>(call, key);
}

Expected<std::vector<WsHeader>> ws_headers_arg(const CommandCall& call) {
  return plain_arg<std::vector<WsHeader>>(call, "headers");
}

}  // namespace quorvelin::commands
