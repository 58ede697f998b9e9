#include "mock/template/expression.h"

#include "mock/template/faker.h"
#include "mock/template/helpers.h"
#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

constexpr std::string_view kFakerPrefix = "faker.";

bool is_zero_argument_helper(std::string_view name) {
  return name == "now" || name == "uuid" || name == "timestamp" || name == "randomInt" ||
         name == "randomBool" || name == "randomFloat";
}

// The value a scope holds under `name`, when it has that key.
std::optional<Value> scope_member(const Scope& scope, std::string_view name) {
  if (name.empty() || (name.front() != '@' && name.front() != 't')) return std::nullopt;
  if (name == "this") return Value::borrow(*scope.item);
  if (name == "@index") return Value(Json(scope.index));
  if (name == "@first") return Value(Json(scope.first));
  if (name == "@last") return Value(Json(scope.last));
  if (name == "@key" && scope.key) return Value(Json(*scope.key));
  return std::nullopt;
}

}  // namespace

const Json& Value::null_value() {
  static const Json null;
  return null;
}

std::optional<Value> resolve_path(const RenderContext& context, std::string_view path) {
  const std::size_t dot = path.find('.');
  const std::string_view head = path.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? "" : path.substr(dot + 1);

  for (auto scope = context.scopes.rbegin(); scope != context.scopes.rend(); ++scope) {
    std::optional<Value> member = scope_member(*scope, head);
    if (!member) continue;
    if (rest.empty()) return member;
    // Only "this" can hold anything below it; the other members are scalars.
    if (head != "this") return std::nullopt;
    if (const Json* found = lookup_path(*scope->item, rest)) return Value::borrow(*found);
    return std::nullopt;
  }
  if (const Json* found = lookup_path(context.root, path)) return Value::borrow(*found);
  for (auto scope = context.scopes.rbegin(); scope != context.scopes.rend(); ++scope)
    if (const Json* found = lookup_path(*scope->item, path)) return Value::borrow(*found);
  return std::nullopt;
}

Value evaluate_expression(RenderContext& context, std::span<const TemplateToken> tokens) {
  if (tokens.empty()) return {};
  const TemplateToken& first = tokens.front();
  if (first.kind == TemplateToken::Kind::Path && !first.text.starts_with(kFakerPrefix)) {
    if (std::optional<Value> value = resolve_path(context, first.text)) return std::move(*value);
    if (std::optional<Value> result = call_helper(context, first.text, tokens.subspan(1)))
      return std::move(*result);
    return {};
  }
  return evaluate_token(context, first);
}

Value evaluate_token(RenderContext& context, const TemplateToken& token) {
  switch (token.kind) {
    case TemplateToken::Kind::Named:
      return evaluate_token(context, token.children.front());
    case TemplateToken::Kind::Literal:
      return token.literal ? Value::borrow(*token.literal) : Value();
    case TemplateToken::Kind::SubExpression:
      return evaluate_expression(context, token.children);
    case TemplateToken::Kind::Path:
      break;
  }
  if (token.text.starts_with(kFakerPrefix)) {
    if (std::optional<std::string> fake = generate_fake(token.text.substr(kFakerPrefix.size())))
      return Value(Json(std::move(*fake)));
    return {};
  }
  if (std::optional<Value> value = resolve_path(context, token.text)) return std::move(*value);
  if (is_zero_argument_helper(token.text)) {
    if (std::optional<Value> result = call_helper(context, token.text, {}))
      return std::move(*result);
  }
  return {};
}

}  // namespace quorvelin::templates
