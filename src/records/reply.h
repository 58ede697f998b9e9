#pragma once
// The answer handle of one command call: resolved with a JSON text or rejected with an error
// text, exactly once. A handle dropped unanswered rejects, so a page never waits forever.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvelin {

class Reply {
 public:
  // ok: `json` is the result's JSON text; otherwise the rejection's JSON value.
  using Sink = std::function<void(bool ok, std::string json)>;

  explicit Reply(Sink sink) : sink_(std::move(sink)) {}
  Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Reply& operator=(Reply&& other) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(std::string json_text);
  void resolve_null() { resolve("null"); }
  void resolve_bool(bool value) { resolve(value ? "true" : "false"); }
  void resolve_text(std::string_view text);
  // The same for a text the reply may take: a long one is quoted in its own room where it fits,
  // not copied.
  void resolve_text_in_place(std::string text);
  // The rejection carries the text as a JSON string.
  void reject(std::string_view error_text);

  bool answered() const { return !sink_; }

 private:
  Sink sink_;
};

}  // namespace quorvelin
