/*
 * Works out what a tag's tokens stand for, either as a Value or as text appended straight to the
 * output. A path is looked up in the scopes and the root first, and only one that leads nowhere
 * falls back to a helper. Fake data is recognised from the token itself, before any lookup. Values
 * found in the context are borrowed, so they must not outlive what they point at, and the memos
 * kept by path slot carry findings from one lookup to the next.
 */
#include "mock/template/expression.h"

#include "json/number_form.h"

#include "mock/template/faker.h"
#include "mock/template/helpers.h"
#include "mock/template/template.h"
#include "mock/template/values.h"

namespace quorvelin::templates {
namespace {

// The key is the one word a scope can lack. The search then goes on outwards, so "@key" in a loop
// without keys gives the key of an enclosing loop that has one.
bool scope_has(const Scope& scope, ScopeWord word) {
  switch (word) {
    case ScopeWord::None:
      return false;
    case ScopeWord::Key:
      return scope.key != nullptr;
    default:
      return true;
  }
}

// A scope's members are plain fields with no Json to borrow, so an owned one is built for them.
[[gnu::noinline]] Value value_of(const PathTarget& target) {
  if (target.value) return Value::borrow(*target.value);
  switch (target.word) {
    case ScopeWord::Index:
      return Value(Json(target.scope->index));
    case ScopeWord::First:
      return Value(Json(target.scope->first));
    case ScopeWord::Last:
      return Value(Json(target.scope->last));
    case ScopeWord::Key:
      return Value(Json(*target.scope->key));
    default:
      return {};
  }
}

// Handles the same words as value_of, and the two have to stay in step.
void append_target_text(std::string& out, const PathTarget& target) {
  if (target.value) {
    append_value_text(out, *target.value);
    return;
  }
  switch (target.word) {
    case ScopeWord::Index:
      json::append_unsigned(out, target.scope->index);
      return;
    case ScopeWord::First:
      out += target.scope->first ? "true" : "false";
      return;
    case ScopeWord::Last:
      out += target.scope->last ? "true" : "false";
      return;
    case ScopeWord::Key:
      out += *target.scope->key;
      return;
    default:
      return;
  }
}

}  // namespace

// One shared null, built on first use, lets get() return a reference even when a Value holds
// nothing.
const Json& Value::null_value() {
  static const Json null;
  return null;
}

namespace {

// Where a path that starts with a scope word leads in `scope`, which has that word.
[[gnu::always_inline]] inline std::optional<PathTarget> find_in_scope(const Scope& scope,
                                                                      const PathWords& path,
                                                                      PathMemo& memo) {
  // The target keeps a pointer into the scopes, so it has to be used before a scope is added or
  // removed.
  if (!path.has_rest) {
    if (path.scope_word == ScopeWord::This) return PathTarget{&scope.item.value()};
    return PathTarget{nullptr, &scope, path.scope_word};
  }
  // Only "this" can hold anything below it; the other members are scalars.
  if (path.scope_word != ScopeWord::This) return std::nullopt;
  // The first segment is the scope word itself: for "this", "user", "name" the item is searched
  // for "user", then "name".
  const std::span<const std::string_view> segments(path.segments);
  if (const Json* found = scope.item.lookup(segments.subspan(1), memo.member_position))
    return PathTarget{found};
  return std::nullopt;
}

// The order decides which value wins: a scope word goes to the innermost scope that has it, with
// no further search if the rest is not found there. Other paths try the root, then the items from
// the innermost scope outwards, so a root member hides a loop item's member of the same name.
std::optional<PathTarget> find_path_anywhere(RenderContext& context, const PathWords& path) {
  const std::span<const std::string_view> segments(path.segments);
  PathMemo& memo = context.memos[path.slot];
  for (auto scope = context.scopes.rbegin();
       path.scope_word != ScopeWord::None && scope != context.scopes.rend(); ++scope)
    if (scope_has(*scope, path.scope_word)) return find_in_scope(*scope, path, memo);
  // A failed lookup is remembered as well: root_known tells "not there" from "not tried yet". The
  // position goes to a local, which leaves member_position to the scope items.
  if (!memo.root_known) {
    std::uint8_t position = 0;
    memo.in_root = context.root.lookup(segments, position);
    memo.root_known = true;
  }
  if (memo.in_root) return PathTarget{memo.in_root};
  for (auto scope = context.scopes.rbegin(); scope != context.scopes.rend(); ++scope)
    if (const Json* found = scope->item.lookup(segments, memo.member_position))
      return PathTarget{found};
  return std::nullopt;
}

// Most paths in a loop are plain names that the root does not hold, or scope words of the
// innermost loop, looked up in the one item: those cases are taken in line, with the result
// find_path_anywhere would give.
[[gnu::always_inline]] inline std::optional<PathTarget> find_path_quickly(RenderContext& context,
                                                                          const PathWords& path) {
  PathMemo& memo = context.memos[path.slot];
  // Requires that the root was already tried without success, since the root goes first. A path's
  // first lookup therefore takes the full search, and later turns of a single loop come through
  // here.
  if (path.scope_word == ScopeWord::None && memo.root_known && !memo.in_root &&
      context.scopes.size() == 1) {
    if (const Json* found = context.scopes.front().item.lookup(path.segments, memo.member_position))
      return PathTarget{found};
    return std::nullopt;
  }
  // The innermost scope is where the full search would stop too, as long as it has the word.
  if (path.scope_word != ScopeWord::None && !context.scopes.empty() &&
      scope_has(context.scopes.back(), path.scope_word))
    return find_in_scope(context.scopes.back(), path, memo);
  return find_path_anywhere(context, path);
}

}  // namespace

std::optional<PathTarget> find_path(RenderContext& context, const PathWords& path) {
  return find_path_quickly(context, path);
}

std::optional<Value> resolve_path(RenderContext& context, const PathWords& path) {
  if (std::optional<PathTarget> target = find_path_quickly(context, path)) return value_of(*target);
  return std::nullopt;
}

void append_expression_text(std::string& out, RenderContext& context,
                            std::span<const TemplateToken> tokens) {
  if (tokens.empty()) return;
  const TemplateToken& first = tokens.front();
  if (first.kind == TemplateToken::Kind::Path && first.path.fake) {
    if (first.path.fake_kind != kNoFakeKind) append_fake(out, first.path.fake_kind);
    return;
  }
  if (first.kind == TemplateToken::Kind::Path) {
    // The helper runs only when the path is not found, so a context member with a helper's name
    // hides the helper.
    if (std::optional<PathTarget> target = find_path_quickly(context, first.path))
      append_target_text(out, *target);
    else if (first.path.helper != kNoHelper)
      append_helper_text(out, first.path.helper, context, tokens.subspan(1));
    return;
  }
  // The temporary Value lives until the end of this statement, which keeps the reference from
  // get() valid during the append.
  append_value_text(out, evaluate_token(context, first).get());
}

// Makes the same choices as append_expression_text, so that a tag gives the same result as a value
// and as text.
Value evaluate_expression(RenderContext& context, std::span<const TemplateToken> tokens) {
  if (tokens.empty()) return {};
  const TemplateToken& first = tokens.front();
  if (first.kind == TemplateToken::Kind::Path && !first.path.fake) {
    if (std::optional<Value> value = resolve_path(context, first.path)) return std::move(*value);
    if (first.path.helper != kNoHelper)
      return call_helper(first.path.helper, context, tokens.subspan(1));
    return {};
  }
  return evaluate_token(context, first);
}

Value evaluate_token(RenderContext& context, const TemplateToken& token) {
  switch (token.kind) {
    case TemplateToken::Kind::Named:
      // A named token stands for its first child, which must exist.
      return evaluate_token(context, token.children.front());
    case TemplateToken::Kind::Literal:
      return token.literal ? Value::borrow(*token.literal) : Value();
    case TemplateToken::Kind::SubExpression:
      return evaluate_expression(context, token.children);
    case TemplateToken::Kind::Path:
      break;
  }
  if (token.path.fake) {
    if (token.path.fake_kind == kNoFakeKind) return {};
    std::string fake;
    append_fake(fake, token.path.fake_kind);
    return Value(Json(std::move(fake)));
  }
  // Helper arguments and block conditions come here: a value in the context is borrowed in line.
  if (std::optional<PathTarget> target = find_path_quickly(context, token.path))
    return target->value ? Value::borrow(*target->value) : value_of(*target);
  // Here the path is one argument among others, so a helper gets no arguments of its own and runs
  // only if it is allowed as a bare word. At the start of an expression that check is not made.
  if (token.path.helper != kNoHelper && runs_as_bare_word(token.path.helper))
    return call_helper(token.path.helper, context, {});
  return {};
}

// Only a value found in the context is judged in place. Scope members and paths not found go on to
// evaluate_token, which looks them up again and may call a helper.
bool token_is_truthy(RenderContext& context, const TemplateToken& token) {
  if (token.kind == TemplateToken::Kind::Path && !token.path.fake) {
    const std::optional<PathTarget> target = find_path_quickly(context, token.path);
    if (target && target->value) return is_truthy(*target->value);
  }
  return is_truthy(evaluate_token(context, token).get());
}

}  // namespace quorvelin::templates
