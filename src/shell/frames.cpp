#include "shell/frames.h"

#include "json/writer.h"

namespace quorvelin::frames {

Expected<Call> parse_call(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return fail("invalid frame: " + parsed.error());
  Json& frame = *parsed;
  if (!frame.is_object()) return fail("invalid frame: not an object");
  Call call;
  if (auto id = frame.find("id"); id != frame.end() && !id->is_null()) {
    if (!id->is_number_integer() && !id->is_string())
      return fail("invalid frame: `id` must be a number or a text");
    call.id = *id;
  }
  auto command = frame.find("cmd");
  if (command == frame.end() || !command->is_string())
    return fail("invalid frame: `cmd` must be a text");
  call.command = command->get<std::string>();
  auto args = frame.find("args");
  if (args == frame.end() || args->is_null()) {
    call.args = Json::object();
  } else if (args->is_object()) {
    call.args = std::move(*args);
  } else {
    return fail("invalid frame: `args` must be an object");
  }
  return call;
}

std::string answer(const Json& id, bool ok, std::string_view value_json) {
  std::string out = "{\"id\":";
  out += json::to_text(id, json::Style::Compact);
  out += ok ? ",\"ok\":" : ",\"err\":";
  out += value_json;
  out += '}';
  return out;
}

std::string event(std::string_view name, std::uint64_t listener, std::string_view payload_json) {
  std::string out = "{\"event\":";
  json::append_string(out, name);
  out += ",\"id\":" + std::to_string(listener) + ",\"payload\":";
  out += payload_json.empty() ? std::string_view("null") : payload_json;
  out += '}';
  return out;
}

std::string channel_message(std::int64_t channel, std::uint64_t index,
                            std::string_view message_json) {
  std::string out = "{\"channel\":" + std::to_string(channel) +
                    ",\"index\":" + std::to_string(index) + ",\"message\":";
  out += message_json;
  out += '}';
  return out;
}

std::string channel_end(std::int64_t channel, std::uint64_t index) {
  return "{\"channel\":" + std::to_string(channel) + ",\"index\":" + std::to_string(index) +
         ",\"end\":true}";
}

}  // namespace quorvelin::frames
