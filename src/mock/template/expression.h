#pragma once
// Evaluating a tag: paths resolved against the scopes of "each" and "repeat" and the root value,
// helper calls, literals, sub-expressions and fake data.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "mock/template/member_table.h"
#include "mock/template/template.h"
#include "mock/template/tokens.h"

namespace quorvelin::templates {

// A JSON value that is either borrowed (from the context, a token or an enclosing block) or owned,
// so that paths are resolved without copying what they point at.
class Value {
 public:
  Value() = default;                               // null
  Value(Json owned) : owned_(std::move(owned)) {}  // NOLINT: a Json is a Value
  static Value borrow(const Json& value) {
    Value v;
    v.borrowed_ = &value;
    return v;
  }
  const Json& get() const {
    if (borrowed_) return *borrowed_;
    return owned_ ? *owned_ : null_value();
  }

 private:
  static const Json& null_value();
  // Empty for the many null and borrowed values, which then cost nothing to destroy.
  std::optional<Json> owned_;
  const Json* borrowed_ = nullptr;
};

// The values of a call's or a block's arguments; the first few are kept without allocating, and
// without making the places that no argument fills.
class ValueList {
 public:
  ValueList() = default;
  ValueList(const ValueList&) = delete;
  ValueList& operator=(const ValueList&) = delete;
  ~ValueList() {
    for (std::size_t i = 0; i < size_ && i < kInline; ++i) std::destroy_at(inline_at(i));
  }

  void push_back(Value value) {
    if (size_ < kInline)
      std::construct_at(inline_at(size_), std::move(value));
    else
      overflow_.push_back(std::move(value));
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Value& operator[](std::size_t i) { return i < kInline ? *inline_at(i) : overflow_[i - kInline]; }
  const Value& operator[](std::size_t i) const {
    return i < kInline ? *inline_at(i) : overflow_[i - kInline];
  }

 private:
  static constexpr std::size_t kInline = 4;
  Value* inline_at(std::size_t i) {
    return std::launder(reinterpret_cast<Value*>(slots_[i].bytes));
  }
  const Value* inline_at(std::size_t i) const {
    return std::launder(reinterpret_cast<const Value*>(slots_[i].bytes));
  }
  struct Slot {
    alignas(Value) unsigned char bytes[sizeof(Value)];
  };
  Slot slots_[kInline];
  std::vector<Value> overflow_;
  std::size_t size_ = 0;
};

// One iteration of "each" or "repeat": "this", "@index", "@first", "@last" and, for object
// entries, "@key".
struct Scope {
  TabledValue item;
  std::uint64_t index;
  bool first;
  bool last;
  const std::string* key;  // null when the item has none
};

// What a render learns of a path as it goes: where it leads from the root, which stays the same
// all through the render, and where it was last found in an item's members.
struct PathMemo {
  const Json* in_root = nullptr;
  bool root_known = false;
  std::uint8_t member_position = 0;
};

// Thrown through a render that goes past its limits; the render's caller catches it.
struct RenderStopped {
  RenderStop reason;
};

struct RenderContext {
  RenderContext(const Json& root_value, std::size_t path_count, const RenderLimits& bounds)
      : root(root_value), memos(path_count), limits(bounds) {}

  // One more item of "each" or "repeat", however deeply nested.
  void take_step() {
    if (++steps > limits.max_steps) throw RenderStopped{RenderStop::TooManySteps};
    // Often enough to end within milliseconds, rarely enough to cost nothing.
    if ((steps & 0x3FF) == 0 && limits.cancelled &&
        limits.cancelled->load(std::memory_order_relaxed))
      throw RenderStopped{RenderStop::Cancelled};
  }
  // Any text the render builds, output or a helper's value, stays within the output limit.
  void check_size(std::size_t bytes) const {
    if (bytes > limits.max_output_bytes) throw RenderStopped{RenderStop::TooLarge};
  }

  TabledValue root;
  std::vector<Scope> scopes;    // innermost last
  std::vector<PathMemo> memos;  // by path slot; one for each path of the template rendered
  const RenderLimits limits;
  std::uint64_t steps = 0;
};

// Where a path leads: a value inside the context, or a member of a block's scope.
struct PathTarget {
  const Json* value = nullptr;   // unless a scope member
  const Scope* scope = nullptr;  // the scope whose "@index", "@first", "@last" or "@key" it is
  ScopeWord word = ScopeWord::None;
};

Value evaluate_expression(RenderContext& context, std::span<const TemplateToken> tokens);
Value evaluate_token(RenderContext& context, const TemplateToken& token);
// is_truthy of evaluate_token, without building a value for a path into the context.
bool token_is_truthy(RenderContext& context, const TemplateToken& token);
std::optional<PathTarget> find_path(RenderContext& context, const PathWords& path);
std::optional<Value> resolve_path(RenderContext& context, const PathWords& path);

// Appends the text of the tag's value; a plain path is written without building a value.
void append_expression_text(std::string& out, RenderContext& context,
                            std::span<const TemplateToken> tokens);

}  // namespace quorvelin::templates
