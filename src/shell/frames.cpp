#include "shell/frames.h"

#include "json/number_form.h"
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
  // Arguments that are not an object stay as they came: each parameter a command looks up in
  // them is then missing, and a command that takes none still runs.
  auto args = frame.find("args");
  call.args = args == frame.end() ? Json::object() : std::move(*args);
  return call;
}

namespace {

// Reads a frame only as far as its top-level "id": the parser behind it keeps its own stack, so
// depth costs no recursion, and it stops at the id or at the first fault.
class IdReader : public nlohmann::json_sax<Json> {
 public:
  std::optional<Json> id;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t value) override { return take(value); }
  bool number_unsigned(number_unsigned_t value) override { return take(value); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t& value) override { return take(value); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& name) override {
    at_id_ = depth_ == 1 && name == "id";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool take(Json value) {
    if (!at_id_) return scalar();
    id = std::move(value);
    return false;
  }
  bool scalar() {
    at_id_ = false;
    return depth_ > 0;
  }
  // Only a top-level object can hold an id.
  bool open(bool object) {
    if (depth_ == 0 && !object) return false;
    at_id_ = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return depth_ > 0;
  }

  int depth_ = 0;
  bool at_id_ = false;
};

}  // namespace

std::optional<Json> readable_id(std::string_view text) {
  IdReader reader;
  try {
    Json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const Json::exception&) {
  }
  return reader.id;
}

PageFrame answer(const Json& id, bool ok, std::string value_json) {
  std::string head = "{\"id\":";
  head += json::to_text(id, json::Style::Compact);
  head += ok ? ",\"ok\":" : ",\"err\":";
  return PageFrame(std::move(head), std::move(value_json), "}");
}

namespace {

// Up to this size an event's frame is one text: the page's writer copies a frame this short into
// its socket queue anyway, and one text is one allocation for the producer and one free for the
// writer, where the head apart from the payload costs one more of each for every event.
constexpr std::size_t kJoinedEventBytes = 16 * 1024;

}  // namespace

PageFrame event(std::string_view name, std::uint64_t listener, std::string payload_json) {
  // Built in room made once: an event goes out for every request a busy server logs.
  std::string head;
  head.reserve(name.size() + 48);
  head += "{\"event\":";
  json::append_string(head, name);
  head += ",\"id\":";
  json::append_unsigned(head, listener);
  head += ",\"payload\":";
  if (payload_json.empty()) payload_json = "null";
  const std::size_t joined = head.size() + payload_json.size() + 1;
  if (joined > kJoinedEventBytes) return PageFrame(std::move(head), std::move(payload_json), "}");
  // The payload's own room takes the head in front when it has enough of it.
  if (payload_json.capacity() >= joined) {
    payload_json.insert(0, head);
    payload_json.push_back('}');
    return PageFrame(std::move(payload_json));
  }
  head.reserve(joined);
  head += payload_json;
  head.push_back('}');
  return PageFrame(std::move(head));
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
