#include "mock/template/template.h"

#include <algorithm>
#include <limits>

#include "mock/template/expression.h"
#include "mock/template/random.h"
#include "mock/template/tokens.h"
#include "mock/template/unicode.h"
#include "mock/template/values.h"

namespace quorvelin::templates {
namespace {

constexpr std::uint64_t kMaxRepeat = 10000;

struct TemplateNode;
using NodeList = std::vector<TemplateNode>;

struct TemplateNode {
  enum class Kind { Text, Expression, Block };
  Kind kind = Kind::Text;
  std::string_view text;  // Text: the run of text; Block: the name
  TokenList tokens;       // Expression: its tokens; Block: its arguments
  NodeList body;
  NodeList otherwise;  // the else part
};

struct OpenBlock {
  std::string_view name;
  TokenList arguments;
  NodeList body;
  NodeList otherwise;
  bool in_else = false;
};

class Parser {
 public:
  NodeList parse(std::string_view text) {
    root_.reserve(16);
    std::size_t pos = 0;
    while (true) {
      const std::size_t open = text.find("{{", pos);
      if (open == std::string_view::npos) break;
      const std::size_t close = text.find("}}", open + 2);
      if (close == std::string_view::npos) break;
      if (open > pos) add_text(text.substr(pos, open - pos));
      add_tag(text.substr(open, close + 2 - open), text.substr(open + 2, close - open - 2));
      pos = close + 2;
    }
    if (pos < text.size()) add_text(text.substr(pos));
    while (!open_.empty()) close_block();
    return std::move(root_);
  }

 private:
  NodeList& current() {
    if (open_.empty()) return root_;
    OpenBlock& block = open_.back();
    return block.in_else ? block.otherwise : block.body;
  }

  void add_text(std::string_view text) {
    TemplateNode node;
    node.text = text;
    current().push_back(std::move(node));
  }

  void add_tag(std::string_view whole_tag, std::string_view inside) {
    const std::string_view content = trim_white_space(inside);
    if (content.empty() || content.front() == '!') return;
    if (content.front() == '/') {
      if (!open_.empty()) close_block();
      return;
    }
    if (content == "else") {
      if (!open_.empty()) open_.back().in_else = true;
      return;
    }
    const bool opens_block = content.front() == '#';
    std::optional<TokenList> tokens =
        tokenize_expression(opens_block ? content.substr(1) : content);
    if (!tokens || (opens_block && open_.size() >= static_cast<std::size_t>(kMaxNesting))) {
      add_text(whole_tag);  // nested too deeply to evaluate safely
      return;
    }
    if (opens_block) {
      open_block(std::move(*tokens));
      return;
    }
    TemplateNode node;
    node.kind = TemplateNode::Kind::Expression;
    node.tokens = std::move(*tokens);
    current().push_back(std::move(node));
  }

  void open_block(TokenList tokens) {
    OpenBlock block;
    block.body.reserve(8);
    if (!tokens.empty()) {
      if (tokens.front().kind == TemplateToken::Kind::Path) block.name = tokens.front().text;
      tokens.erase(tokens.begin());
    }
    block.arguments = std::move(tokens);
    open_.push_back(std::move(block));
  }

  void close_block() {
    OpenBlock block = std::move(open_.back());
    open_.pop_back();
    TemplateNode node;
    node.kind = TemplateNode::Kind::Block;
    node.text = block.name;
    node.tokens = std::move(block.arguments);
    node.body = std::move(block.body);
    node.otherwise = std::move(block.otherwise);
    current().push_back(std::move(node));
  }

  NodeList root_;
  std::vector<OpenBlock> open_;
};

void render_nodes(RenderContext& context, const NodeList& nodes, std::string& out);

// Renders `body` once per item, with the separator between items and a scope for each.
template <class ItemAt>
void render_items(RenderContext& context, const NodeList& body, std::uint64_t count,
                  std::string_view separator, ItemAt item_at, std::string& out) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    auto [item, key] = item_at(i);
    context.scopes.push_back(Scope{item, i, i == 0, i + 1 == count, key});
    render_nodes(context, body, out);
    context.scopes.pop_back();
  }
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

void render_block(RenderContext& context, const TemplateNode& block, std::string& out) {
  ValueList positional;
  for (const TemplateToken& token : block.tokens)
    if (token.kind != TemplateToken::Kind::Named)
      positional.push_back(evaluate_token(context, token));

  if (block.text == "if") {
    const bool chosen = !positional.empty() && is_truthy(positional[0].get());
    render_nodes(context, chosen ? block.body : block.otherwise, out);
  } else if (block.text == "unless") {
    const bool skip = !positional.empty() && is_truthy(positional[0].get());
    render_nodes(context, skip ? block.otherwise : block.body, out);
  } else if (block.text == "each") {
    render_each(context, block, positional, out);
  } else if (block.text == "repeat") {
    render_repeat(context, block, positional, out);
  } else {
    render_nodes(context, block.body, out);
  }
}

void render_nodes(RenderContext& context, const NodeList& nodes, std::string& out) {
  for (const TemplateNode& node : nodes) {
    switch (node.kind) {
      case TemplateNode::Kind::Text:
        out += node.text;
        break;
      case TemplateNode::Kind::Expression:
        append_value_text(out, evaluate_expression(context, node.tokens).get());
        break;
      case TemplateNode::Kind::Block:
        render_block(context, node, out);
        break;
    }
  }
}

}  // namespace

std::string render_template(const Json* context, std::string_view text) {
  if (!context || text.find("{{") == std::string_view::npos) return std::string(text);
  // Nothing below is expected to throw; a failed allocation must still not take the mock
  // server's request down, so the template then comes back as written.
  try {
    const NodeList nodes = Parser().parse(text);
    RenderContext render_context{*context, {}};
    std::string out;
    out.reserve(text.size());
    render_nodes(render_context, nodes, out);
    return out;
  } catch (...) {
    return std::string(text);
  }
}

}  // namespace quorvelin::templates
