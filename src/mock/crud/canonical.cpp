#include "mock/crud/canonical.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "json/json.h"
#include "json/number_form.h"
#include "json/writer.h"

namespace quorvelin::mock {

namespace {

// Takes nlohmann's reading of the text (so that what it accepts, and how it reads numbers and
// escapes, is what a parsed document would hold) and writes the canonical text as it goes.
class CanonicalWriter final : public nlohmann::json_sax<Json> {
 public:
  // With `elements`, the text must be an array and each of its elements goes there.
  explicit CanonicalWriter(std::vector<ItemText>* elements) : elements_(elements) {}

  std::optional<std::string> take_result() { return std::move(result_); }

  bool null() override { return scalar("null"); }
  bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override {
    json::append_integer(value_target(), value);
    return value_done();
  }
  bool number_unsigned(number_unsigned_t value) override {
    json::append_unsigned(value_target(), value);
    return value_done();
  }
  bool number_float(number_float_t value, const string_t&) override {
    json::append_float(value_target(), value);
    return value_done();
  }
  bool string(string_t& value) override {
    json::append_string(value_target(), value);
    return value_done();
  }
  bool binary(binary_t&) override { return false; }  // JSON text has none

  bool start_object(std::size_t) override { return open(Frame::Object); }
  bool key(string_t& name) override {
    frames_.back().key = std::move(name);
    return true;
  }
  bool end_object() override {
    Frame frame = pop();
    // Stable, so that of a repeated name the last one is last in its run and kept.
    std::stable_sort(frame.members.begin(), frame.members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = "{";
    for (std::size_t i = 0; i < frame.members.size(); ++i) {
      if (i + 1 < frame.members.size() && frame.members[i + 1].first == frame.members[i].first)
        continue;
      if (text.size() > 1) text.push_back(',');
      json::append_string(text, frame.members[i].first);
      text.push_back(':');
      text += frame.members[i].second;
    }
    text.push_back('}');
    return deliver(std::move(text));
  }

  bool start_array(std::size_t) override {
    if (!open(Frame::Array)) return false;
    frames_.back().text = "[";
    return true;
  }
  bool end_array() override {
    if (collecting_elements()) {
      frames_.pop_back();
      return true;
    }
    Frame frame = pop();
    frame.text.push_back(']');
    return deliver(std::move(frame.text));
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Frame {
    enum Kind { Object, Array } kind;
    std::string text;                                          // an array's text so far
    std::vector<std::pair<std::string, std::string>> members;  // an object's, as read
    std::string key;                                           // the name of the coming member
  };

  bool collecting_elements() const { return elements_ && frames_.size() == 1; }

  bool open(Frame::Kind kind) {
    if (elements_ && frames_.empty() && kind != Frame::Array) return false;
    if (frames_.size() >= static_cast<std::size_t>(json::kMaxDepth)) return false;
    frames_.push_back(Frame{kind, {}, {}, {}});
    return true;
  }

  Frame pop() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    return frame;
  }

  // Where the next value is written: straight into an array's text, else into a scratch text.
  std::string& value_target() {
    if (!frames_.empty() && frames_.back().kind == Frame::Array && !collecting_elements()) {
      std::string& text = frames_.back().text;
      if (text.size() > 1) text.push_back(',');
      return text;
    }
    scratch_.clear();
    return scratch_;
  }

  bool value_done() {
    if (!frames_.empty() && frames_.back().kind == Frame::Array && !collecting_elements())
      return true;
    return deliver(std::string(scratch_));
  }

  bool scalar(std::string_view text) {
    value_target() += text;
    return value_done();
  }

  // A whole value (a closed container, or a scalar written aside) goes to where it belongs.
  bool deliver(std::string text) {
    if (frames_.empty()) {
      if (elements_) return false;  // a document that is no array
      result_ = std::move(text);
      return true;
    }
    if (collecting_elements()) {
      elements_->emplace_back(text);
      return true;
    }
    Frame& frame = frames_.back();
    if (frame.kind == Frame::Object) {
      frame.members.emplace_back(std::move(frame.key), std::move(text));
    } else {
      if (frame.text.size() > 1) frame.text.push_back(',');
      frame.text += text;
    }
    return true;
  }

  std::vector<ItemText>* elements_;
  std::vector<Frame> frames_;
  std::string scratch_;
  std::optional<std::string> result_;
};

}  // namespace

std::optional<std::string> canonical_text(std::string_view json) {
  CanonicalWriter writer(nullptr);
  if (!Json::sax_parse(json.begin(), json.end(), &writer)) return std::nullopt;
  return writer.take_result();
}

std::optional<std::vector<ItemText>> canonical_elements(std::string_view json) {
  std::vector<ItemText> elements;
  CanonicalWriter writer(&elements);
  if (!Json::sax_parse(json.begin(), json.end(), &writer)) return std::nullopt;
  return elements;
}

}  // namespace quorvelin::mock
