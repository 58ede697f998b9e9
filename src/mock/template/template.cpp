#include "mock/template/template.h"

#include <algorithm>
#include <limits>

#include "mock/template/compiled_template.h"
#include "mock/template/expression.h"
#include "mock/template/random.h"
#include "mock/template/template_cache.h"
#include "mock/template/values.h"

namespace quorvelin::templates {
namespace {

constexpr std::uint64_t kMaxRepeat = 10000;
// A rendering that once grew large need not make every later one reserve as much.
constexpr std::size_t kMaxReservedOutput = 1u << 20;

// A template this light is remembered by the thread that rendered it last.
constexpr std::size_t kMaxRememberedWeight = 1u << 20;

void render_nodes(RenderContext& context, const NodeList& nodes, std::string& out);

// The compiled form of `text`. A mock server renders the same response again and again, so each
// thread keeps the template it rendered last: comparing the text with it costs less than hashing
// it and locking the shared cache. `held` keeps a template that is not remembered alive.
const CompiledTemplate& compiled_for(std::string_view text,
                                     std::shared_ptr<const CompiledTemplate>& held) {
  thread_local std::shared_ptr<const CompiledTemplate> last;
  if (last && last->text == text) return *last;
  held = shared_template_cache().get(text);
  if (held->weight <= kMaxRememberedWeight) last = held;
  return *held;
}

// Renders `body` once per item, with the separator between items and a scope for each.
template <class ItemAt>
void render_items(RenderContext& context, const NodeList& body, std::uint64_t count,
                  std::string_view separator, ItemAt item_at, std::string& out) {
  if (count == 0) return;
  // One scope for the whole loop, moved on to each item, so that no item pays for making one;
  // blocks in the body may push more, so it is reached by its place.
  const std::size_t at = context.scopes.size();
  context.scopes.push_back(Scope{TabledValue(context.root.value()), 0, true, true, nullptr});
  for (std::uint64_t i = 0; i < count; ++i) {
    context.take_step();
    if (i > 0) {
      out += separator;
      context.check_size(out.size());
    }
    auto [item, key] = item_at(i);
    Scope& scope = context.scopes[at];
    scope.item.reset(*item);
    scope.index = i;
    scope.first = i == 0;
    scope.last = i + 1 == count;
    scope.key = key;
    render_nodes(context, body, out);
  }
  context.scopes.pop_back();
}

std::optional<std::string> separator_argument(RenderContext& context, const TokenList& arguments) {
  for (const TemplateToken& token : arguments)
    if (token.kind == TemplateToken::Kind::Named && token.text == "sep")
      return value_to_string(evaluate_token(context, token).get());
  return std::nullopt;
}

std::uint64_t repeat_count(const ValueList& positional) {
  if (positional.empty()) return 1;
  const std::uint64_t first = clamp_to_uint64(numeric_value(positional[0].get()));
  std::uint64_t count = first;
  if (positional.size() >= 2) {
    const std::uint64_t second = clamp_to_uint64(numeric_value(positional[1].get()));
    if (second > first) count = random_unsigned(first, second);
  }
  return std::min(count, kMaxRepeat);
}

void render_each(RenderContext& context, const TemplateNode& block, const ValueList& positional,
                 std::string& out) {
  const Json* items = positional.empty() ? nullptr : &positional[0].get();
  if (!items || !(items->is_array() || items->is_object()) || items->empty()) {
    render_nodes(context, block.otherwise, out);
    return;
  }
  const std::string separator = separator_argument(context, block.tokens).value_or("");
  if (items->is_array()) {
    const auto& elements = items->get_ref<const Json::array_t&>();
    render_items(
        context, block.body, elements.size(), separator,
        [&](std::uint64_t i) {
          return std::pair<const Json*, const std::string*>(&elements[i], nullptr);
        },
        out);
    return;
  }
  const auto& members = items->get_ref<const Json::object_t&>();
  auto member = members.begin();
  render_items(
      context, block.body, members.size(), separator,
      [&](std::uint64_t) {
        auto entry = std::pair<const Json*, const std::string*>(&member->second, &member->first);
        ++member;
        return entry;
      },
      out);
}

void render_repeat(RenderContext& context, const TemplateNode& block, const ValueList& positional,
                   std::string& out) {
  const std::uint64_t count = repeat_count(positional);
  const std::string separator = separator_argument(context, block.tokens).value_or(",");
  Json index;
  render_items(
      context, block.body, count, separator,
      [&](std::uint64_t i) {
        index = i;
        return std::pair<const Json*, const std::string*>(&index, nullptr);
      },
      out);
}

// Whether the first positional argument holds. The others are evaluated all the same, in order,
// for what their helpers do (random draws, the render's limits).
bool first_argument_holds(RenderContext& context, const TokenList& arguments) {
  bool holds = false;
  bool first = true;
  for (const TemplateToken& token : arguments) {
    if (token.kind == TemplateToken::Kind::Named) continue;
    if (first)
      holds = token_is_truthy(context, token);
    else
      evaluate_token(context, token);
    first = false;
  }
  return holds;
}

void render_block(RenderContext& context, const TemplateNode& block, std::string& out) {
  switch (block.block) {
    case BlockKind::If:
      render_nodes(context,
                   first_argument_holds(context, block.tokens) ? block.body : block.otherwise, out);
      return;
    case BlockKind::Unless:
      render_nodes(context,
                   first_argument_holds(context, block.tokens) ? block.otherwise : block.body, out);
      return;
    default:
      break;
  }
  ValueList positional;
  for (const TemplateToken& token : block.tokens)
    if (token.kind != TemplateToken::Kind::Named)
      positional.push_back(evaluate_token(context, token));

  switch (block.block) {
    case BlockKind::Each:
      render_each(context, block, positional, out);
      return;
    case BlockKind::Repeat:
      render_repeat(context, block, positional, out);
      return;
    default:
      render_nodes(context, block.body, out);
      return;
  }
}

void render_nodes(RenderContext& context, const NodeList& nodes, std::string& out) {
  for (const TemplateNode& node : nodes) {
    switch (node.kind) {
      case TemplateNode::Kind::Text:
        out += node.text;
        break;
      case TemplateNode::Kind::Expression:
        append_expression_text(out, context, node.tokens);
        break;
      case TemplateNode::Kind::Block:
        render_block(context, node, out);
        break;
    }
    context.check_size(out.size());
  }
}

}  // namespace

std::string describe(RenderStop reason, const RenderLimits& limits) {
  switch (reason) {
    case RenderStop::TooManySteps:
      return "the template repeats more than " + std::to_string(limits.max_steps) +
             " times in one render";
    case RenderStop::TooLarge:
      return "the template's output is larger than " +
             std::to_string(limits.max_output_bytes >> 20) + " MiB";
    case RenderStop::Cancelled:
      break;
  }
  return "the render was cancelled";
}

RenderOutcome render_template_within(const Json* context, std::string_view text,
                                     const RenderLimits& limits) {
  if (!context || text.find("{{") == std::string_view::npos) return {std::string(text), {}};
  // Nothing below is expected to throw but the limits; a failed allocation must still not take
  // the mock server's request down, so the template then comes back as written.
  try {
    std::shared_ptr<const CompiledTemplate> held;
    const CompiledTemplate& compiled = compiled_for(text, held);
    RenderContext render_context(*context, compiled.path_count, limits);
    std::string out;
    const std::size_t hint = compiled.output_size_hint.load(std::memory_order_relaxed);
    out.reserve(std::max(text.size(), std::min(hint, kMaxReservedOutput)));
    render_nodes(render_context, compiled.nodes, out);
    // Threads rendering the same template share the hint: it is written only when it changes.
    if (out.size() != hint) compiled.output_size_hint.store(out.size(), std::memory_order_relaxed);
    return {std::move(out), {}};
  } catch (const RenderStopped& stopped) {
    return {std::string(), stopped.reason};
  } catch (...) {
    return {std::string(text), {}};
  }
}

std::string render_template(const Json* context, std::string_view text) {
  return render_template_within(context, text, RenderLimits{}).text;
}

}  // namespace quorvelin::templates
