#pragma once
// Evaluating a tag: paths resolved against the scopes of "each" and "repeat" and the root value,
// helper calls, literals, sub-expressions and fake data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "mock/template/tokens.h"

namespace quorvelin::templates {

// A JSON value that is either borrowed (from the context, a token or an enclosing block) or owned,
// so that paths are resolved without copying what they point at.
class Value {
 public:
  Value() = default;
  Value(Json owned) : owned_(std::move(owned)) {}  // NOLINT: a Json is a Value
  static Value borrow(const Json& value) {
    Value v;
    v.borrowed_ = &value;
    return v;
  }
  const Json& get() const { return borrowed_ ? *borrowed_ : owned_; }

 private:
  Json owned_;
  const Json* borrowed_ = nullptr;
};

// One iteration of "each" or "repeat": "this", "@index", "@first", "@last" and, for object
// entries, "@key".
struct Scope {
  const Json* item;
  std::uint64_t index;
  bool first;
  bool last;
  const std::string* key;  // null when the item has none
};

struct RenderContext {
  const Json& root;
  std::vector<Scope> scopes;  // innermost last
};

Value evaluate_expression(RenderContext& context, std::span<const TemplateToken> tokens);
Value evaluate_token(RenderContext& context, const TemplateToken& token);
std::optional<Value> resolve_path(const RenderContext& context, std::string_view path);

}  // namespace quorvelin::templates
