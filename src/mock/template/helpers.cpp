#include "mock/template/helpers.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/writer.h"
#include "mock/template/clock.h"
#include "mock/template/faker.h"
#include "mock/template/random.h"
#include "mock/template/template.h"
#include "mock/template/unicode.h"
#include "mock/template/values.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::templates {
namespace {

const Json kNull;

// The evaluated arguments of one call, with the shared coercions.
class Arguments {
 public:
  Arguments(RenderContext& context, std::span<const TemplateToken> tokens) : context_(context) {
    for (const TemplateToken& token : tokens) values_.push_back(evaluate_token(context, token));
  }

  RenderContext& context() { return context_; }
  std::size_t size() const { return values_.size(); }
  bool has(std::size_t i) const { return i < values_.size(); }
  const Json& operator[](std::size_t i) const { return has(i) ? values_[i].get() : kNull; }
  Value take(std::size_t i) { return has(i) ? std::move(values_[i]) : Value(); }

  std::string text(std::size_t i) const { return has(i) ? value_to_string(values_[i].get()) : ""; }
  // The text of argument `i`, viewed in place when it is a string, else written to `scratch`.
  std::string_view text_view(std::size_t i, std::string& scratch) const {
    if (has(i)) {
      if (const auto* text = values_[i].get().get_ptr<const std::string*>()) return *text;
    }
    scratch = text(i);
    return scratch;
  }
  double number(std::size_t i) const { return has(i) ? numeric_value(values_[i].get()) : 0; }
  bool truthy(std::size_t i) const { return has(i) && is_truthy(values_[i].get()); }

 private:
  RenderContext& context_;
  ValueList values_;
};

using Helper = Value (*)(Arguments&);
// A helper whose value is a text, written where it is wanted.
using TextWriter = void (*)(Arguments&, std::string& out);

Value number(double x) {
  return Value(number_value(x));
}
Value boolean(bool b) {
  return Value(Json(b));
}
Value text(std::string s) {
  return Value(Json(std::move(s)));
}

template <TextWriter write>
Value written_text(Arguments& args) {
  std::string out;
  write(args, out);
  return text(std::move(out));
}

void write_upper(Arguments& args, std::string& out) {
  std::string scratch;
  append_upper(out, args.text_view(0, scratch));
}

void write_lower(Arguments& args, std::string& out) {
  std::string scratch;
  append_lower(out, args.text_view(0, scratch));
}

// The number of the argument cut to a whole count: fraction dropped, negatives and NaN 0.
std::size_t index_argument(const Arguments& args, std::size_t i, std::size_t limit) {
  const std::uint64_t value = clamp_to_uint64(args.number(i));
  return value < limit ? static_cast<std::size_t>(value) : limit;
}

// What a list of `count` texts holding `bytes` in all takes, as the render's limit counts it: the
// texts and, for each, a value and its string.
std::size_t list_bytes(std::size_t count, std::size_t bytes) {
  return bytes + count * (sizeof(Json) + sizeof(std::string));
}

Value replace_all(Arguments& args) {
  std::string subject_scratch, search_scratch;
  const std::string_view subject = args.text_view(0, subject_scratch);
  const std::string_view search = args.text_view(1, search_scratch);
  const std::string replacement = args.text(2);
  const RenderContext& context = args.context();
  std::string out;
  if (search.empty()) {
    context.check_size(subject.size() + (code_point_count(subject) + 1) * replacement.size());
    for (std::size_t start = 0; start < subject.size();) {
      const std::size_t length = code_point_at(subject, start).length;
      out += replacement;
      out.append(subject, start, length);
      start += length;
    }
    out += replacement;
    return text(std::move(out));
  }
  std::size_t start = 0;
  for (std::size_t hit; (hit = subject.find(search, start)) != std::string::npos;
       start = hit + search.size()) {
    out.append(subject, start, hit - start);
    out += replacement;
    context.check_size(out.size());
  }
  out.append(subject, start);
  return text(std::move(out));
}

// The pieces are counted against the render's limit before any is made.
Value split(Arguments& args) {
  std::string subject_scratch, separator_scratch;
  const std::string_view subject = args.text_view(0, subject_scratch);
  const std::string_view separator = args.text_view(1, separator_scratch);
  Json pieces = Json::array();
  auto& list = pieces.get_ref<Json::array_t&>();
  if (separator.empty()) {
    const std::size_t count = code_point_count(subject) + 2;
    args.context().check_size(list_bytes(count, subject.size()));
    list.reserve(count);
    list.emplace_back("");
    for (std::size_t start = 0; start < subject.size();) {
      const std::size_t length = code_point_at(subject, start).length;
      list.emplace_back(std::string(subject.substr(start, length)));
      start += length;
    }
    list.emplace_back("");
    return Value(std::move(pieces));
  }
  std::size_t count = 1;
  for (std::size_t hit = 0; (hit = subject.find(separator, hit)) != std::string::npos;
       hit += separator.size())
    ++count;
  args.context().check_size(list_bytes(count, subject.size()));
  list.reserve(count);
  std::size_t start = 0;
  for (std::size_t hit; (hit = subject.find(separator, start)) != std::string::npos;
       start = hit + separator.size())
    list.emplace_back(std::string(subject.substr(start, hit - start)));
  list.emplace_back(std::string(subject.substr(start)));
  return Value(std::move(pieces));
}

Value substring(Arguments& args) {
  const std::string subject = args.text(0);
  const std::size_t length = code_point_count(subject);
  const std::size_t start = index_argument(args, 1, length);
  std::size_t end = args.has(2) ? index_argument(args, 2, length) : length;
  if (end < start) end = start;
  const std::size_t from = byte_offset_of(subject, start);
  const std::size_t to = from + byte_offset_of(std::string_view(subject).substr(from), end - start);
  return text(subject.substr(from, to - from));
}

Value length(Arguments& args) {
  if (!args.has(0)) return Value(Json(0));
  const Json& value = args[0];
  if (value.is_array() || value.is_object()) return Value(Json(value.size()));
  return Value(Json(code_point_count(args.text(0))));
}

Value join(Arguments& args) {
  if (!args.has(0)) return text("");
  if (!args[0].is_array()) return text(args.text(0));
  const std::string separator = args.text(1);
  std::string out;
  bool first = true;
  for (const Json& element : args[0]) {
    if (!first) out += separator;
    first = false;
    append_value_text(out, element);
    args.context().check_size(out.size());
  }
  return text(std::move(out));
}

Value includes(Arguments& args) {
  if (!args.has(0)) return boolean(true);
  const std::string needle = args.text(1);
  if (args[0].is_array()) {
    for (const Json& element : args[0])
      if (value_to_string(element) == needle) return boolean(true);
    return boolean(false);
  }
  return boolean(args.text(0).find(needle) != std::string::npos);
}

Value to_json(Arguments& args) {
  if (!args.has(0)) return text("null");
  return text(json::to_text(args[0], args.truthy(1) ? json::Style::Pretty : json::Style::Compact));
}

Value decode_base64(Arguments& args) {
  const std::string encoded = args.text(0);
  std::optional<std::string> decoded = text::base64_decode(text::trim_white_space(encoded));
  if (!decoded || !text::is_valid_utf8(*decoded)) return text("");
  return text(std::move(*decoded));
}

// The request field `field`, descended by the first argument's text, else the second argument.
Value request_field(Arguments& args, std::string_view field) {
  std::string path = "request.";
  path += field;
  if (args.has(0)) {
    if (std::string name = args.text(0); !name.empty()) path += "." + name;
  }
  const Json* found = lookup_path(args.context().root.value(), path);
  if (found && !found->is_null()) return Value::borrow(*found);
  return args.take(1);
}

Value random_int_helper(Arguments& args) {
  if (args.size() < 2) return Value(Json(random_int(0, 100)));
  const std::int64_t low = clamp_to_int64(args.number(0));
  const std::int64_t high = clamp_to_int64(args.number(1));
  return Value(Json(high > low ? random_int(low, high) : low));
}

Value random_float_helper(Arguments& args) {
  const double low = args.size() < 2 ? 0 : args.number(0);
  const double high = args.size() < 2 ? 1 : args.number(1);
  double value = low;
  // A range whose width overflows cannot be drawn from; the lower bound stands in.
  if (high > low && std::isfinite(high - low)) value = random_below(low, high);
  const int decimals = args.size() >= 3 ? clamp_to_int32(args.number(2)) : 2;
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // Where the scaling leaves the float range, the rounded value is known without it: every
  // float lies far below half of 10^309, and far more than 309 decimals change nothing.
  if (scale == 0) {
    value = 0;
  } else if (std::isfinite(scale) && std::isfinite(scaled)) {
    value = std::round(scaled) / scale;
  }
  return number(value);
}

Value random_item(Arguments& args) {
  if (args.size() == 1 && args[0].is_array()) {
    const Json& items = args[0];
    if (items.empty()) return {};
    return Value(items[static_cast<std::size_t>(random_unsigned(0, items.size() - 1))]);
  }
  if (args.size() == 0) return {};
  return args.take(static_cast<std::size_t>(random_unsigned(0, args.size() - 1)));
}

void write_now(Arguments& args, std::string& out) {
  const Clock::time_point time = Clock::now();
  if (!args.has(0)) {
    append_rfc3339_millis(out, time);
    return;
  }
  // A format with an unknown conversion gives the empty text rather than a failure.
  if (std::optional<std::string> formatted = format_time(time, args.text(0))) out += *formatted;
}

void write_uuid(Arguments&, std::string& out) {
  out += random_uuid();
}

FakeKind fake_kind_argument(const Arguments& args) {
  std::string scratch;
  return find_fake_kind(args.text_view(0, scratch));
}

Value fake(Arguments& args) {
  const FakeKind kind = fake_kind_argument(args);
  if (kind == kNoFakeKind) return {};
  std::string out;
  append_fake(out, kind);
  return text(std::move(out));
}

// As fake, whose null for an unknown kind writes nothing.
void write_fake(Arguments& args, std::string& out) {
  if (const FakeKind kind = fake_kind_argument(args); kind != kNoFakeKind) append_fake(out, kind);
}

double sum(Arguments& args) {
  double total = 0;
  for (std::size_t i = 0; i < args.size(); ++i) total += args.number(i);
  return total;
}

struct HelperEntry {
  std::string_view name;
  Helper run;
  bool bare_word = false;      // also called as a lone argument word
  TextWriter write = nullptr;  // for a helper that makes text, `run` as a writer
};

constexpr HelperEntry kHelpers[] = {
    {"eq", [](Arguments& a) { return boolean(a.text(0) == a.text(1)); }},
    {"ne", [](Arguments& a) { return boolean(a.text(0) != a.text(1)); }},
    {"gt", [](Arguments& a) { return boolean(a.number(0) > a.number(1)); }},
    {"lt", [](Arguments& a) { return boolean(a.number(0) < a.number(1)); }},
    {"gte", [](Arguments& a) { return boolean(a.number(0) >= a.number(1)); }},
    {"lte", [](Arguments& a) { return boolean(a.number(0) <= a.number(1)); }},
    {"and",
     [](Arguments& a) {
       bool all = a.size() > 0;
       for (std::size_t i = 0; i < a.size(); ++i) all = all && a.truthy(i);
       return boolean(all);
     }},
    {"or",
     [](Arguments& a) {
       bool any = false;
       for (std::size_t i = 0; i < a.size(); ++i) any = any || a.truthy(i);
       return boolean(any);
     }},
    {"not", [](Arguments& a) { return boolean(!a.truthy(0)); }},
    {"add", [](Arguments& a) { return number(sum(a)); }},
    {"sub", [](Arguments& a) { return number(a.number(0) - a.number(1)); }},
    {"subtract", [](Arguments& a) { return number(a.number(0) - a.number(1)); }},
    {"mul", [](Arguments& a) { return number(a.number(0) * a.number(1)); }},
    {"multiply", [](Arguments& a) { return number(a.number(0) * a.number(1)); }},
    {"div", [](Arguments& a) { return number(a.number(1) == 0 ? 0 : a.number(0) / a.number(1)); }},
    {"divide",
     [](Arguments& a) { return number(a.number(1) == 0 ? 0 : a.number(0) / a.number(1)); }},
    {"mod",
     [](Arguments& a) {
       return number(a.number(1) == 0 ? 0 : std::fmod(a.number(0), a.number(1)));
     }},
    {"round", [](Arguments& a) { return number(std::round(a.number(0))); }},
    {"toInt", [](Arguments& a) { return Value(Json(clamp_to_int64(a.number(0)))); }},
    {"toNumber", [](Arguments& a) { return number(a.number(0)); }},
    {"toString", [](Arguments& a) { return text(a.text(0)); }},
    {"upper", written_text<write_upper>, false, write_upper},
    {"lower", written_text<write_lower>, false, write_lower},
    {"capitalize", [](Arguments& a) { return text(capitalize_first(a.text(0))); }},
    {"trim", [](Arguments& a) { return text(std::string(text::trim_white_space(a.text(0)))); }},
    {"length", length},
    {"len", length},
    {"concat",
     [](Arguments& a) {
       std::string out;
       for (std::size_t i = 0; i < a.size(); ++i) {
         append_value_text(out, a[i]);
         a.context().check_size(out.size());
       }
       return text(std::move(out));
     }},
    {"substr", substring},
    {"replace", replace_all},
    {"split", split},
    {"join", join},
    {"includes", includes},
    {"json", to_json},
    {"base64", [](Arguments& a) { return text(text::base64_encode(a.text(0))); }},
    {"base64Decode", decode_base64},
    {"default", [](Arguments& a) { return a.truthy(0) ? a.take(0) : a.take(1); }},
    {"header", [](Arguments& a) { return request_field(a, "headers"); }},
    {"cookie", [](Arguments& a) { return request_field(a, "cookies"); }},
    {"urlParam", [](Arguments& a) { return request_field(a, "params"); }},
    {"queryParam", [](Arguments& a) { return request_field(a, "query"); }},
    {"body", [](Arguments& a) { return request_field(a, "body"); }},
    {"uuid", written_text<write_uuid>, true, write_uuid},
    {"now", written_text<write_now>, true, write_now},
    {"timestamp", [](Arguments&) { return Value(Json(unix_millis(Clock::now()))); }, true},
    {"randomInt", random_int_helper, true},
    {"randomFloat", random_float_helper, true},
    {"randomBool", [](Arguments&) { return boolean(random_bool()); }, true},
    {"randomItem", random_item},
    {"faker", fake, false, write_fake},
};

const std::unordered_map<std::string_view, HelperId>& helper_ids() {
  static const std::unordered_map<std::string_view, HelperId> ids = [] {
    std::unordered_map<std::string_view, HelperId> by_name;
    for (std::size_t i = 0; i < std::size(kHelpers); ++i)
      by_name.emplace(kHelpers[i].name, static_cast<HelperId>(i));
    return by_name;
  }();
  return ids;
}

}  // namespace

HelperId find_helper(std::string_view name) {
  const auto& ids = helper_ids();
  const auto found = ids.find(name);
  return found == ids.end() ? kNoHelper : found->second;
}

bool runs_as_bare_word(HelperId helper) {
  return kHelpers[helper].bare_word;
}

Value call_helper(HelperId helper, RenderContext& context,
                  std::span<const TemplateToken> arguments) {
  Arguments args(context, arguments);
  return kHelpers[helper].run(args);
}

void append_helper_text(std::string& out, HelperId helper, RenderContext& context,
                        std::span<const TemplateToken> arguments) {
  Arguments args(context, arguments);
  const HelperEntry& entry = kHelpers[helper];
  if (entry.write) {
    entry.write(args, out);
    return;
  }
  append_value_text(out, entry.run(args).get());
}

}  // namespace quorvelin::templates
