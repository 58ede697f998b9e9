#include "records/reply.h"

#include "json/writer.h"

namespace quorvelin {

namespace {
std::string quoted(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}
}  // namespace

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) reject("command ended without an answer");
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) reject("command ended without an answer");
}

void Reply::resolve(std::string json_text) {
  if (auto sink = std::exchange(sink_, nullptr)) sink(true, std::move(json_text));
}

void Reply::resolve_text(std::string_view text) {
  resolve(quoted(text));
}

void Reply::resolve_text_in_place(std::string text) {
  if (!json::quote_in_place(text)) return resolve_text(text);
  resolve(std::move(text));
}

void Reply::reject(std::string_view error_text) {
  if (auto sink = std::exchange(sink_, nullptr)) sink(false, quoted(error_text));
}

}  // namespace quorvelin
