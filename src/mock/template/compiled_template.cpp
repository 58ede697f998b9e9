/*
 * Turns template text into a tree in one forward pass: what stands between "{{" and "}}" becomes
 * tags, the rest text nodes. Open blocks wait on a stack, and a new node goes into the innermost
 * one's body or else part until a closing tag moves the finished block into its parent. The nodes
 * view into the text they were parsed from, so the template first takes its own copy and parses
 * that.
 */
#include "mock/template/compiled_template.h"

#include "mock/template/unicode.h"
#include "text/white_space.h"

namespace quorvelin::templates {
namespace {

struct OpenBlock {
  std::string_view name;
  TokenList arguments;
  NodeList body;
  NodeList otherwise;
  bool in_else = false;
};

BlockKind block_kind(std::string_view name) {
  if (name == "if") return BlockKind::If;
  if (name == "unless") return BlockKind::Unless;
  if (name == "each") return BlockKind::Each;
  if (name == "repeat") return BlockKind::Repeat;
  return BlockKind::Other;
}

// Recurses into the children, so nested arguments count too. Path segments count by the size of
// their views, since the text they point at is counted once for the whole template.
std::size_t token_weight(const TokenList& tokens) {
  std::size_t weight = 0;
  for (const TemplateToken& token : tokens)
    weight += sizeof(TemplateToken) + token.path.segments.size() * sizeof(std::string_view) +
              token_weight(token.children);
  return weight;
}

class Parser {
 public:
  // For "a{{b}}c", `open` is 1 and `close` is 4, so "a" is added, then the tag "{{b}}", and `pos`
  // moves to 6 for the trailing "c". The result is moved out, so a Parser serves one template
  // only.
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
    // Trailing text, including an opening "{{" without an end, must be added before the open
    // blocks are closed, because it belongs to the innermost one.
    if (pos < text.size()) add_text(text.substr(pos));
    while (!open_.empty()) close_block();
    return std::move(root_);
  }

  std::size_t weight() const { return weight_; }
  std::size_t path_count() const { return path_count_; }

 private:
  NodeList& current() {
    if (open_.empty()) return root_;
    OpenBlock& block = open_.back();
    return block.in_else ? block.otherwise : block.body;
  }

  void add_node(TemplateNode node) {
    weight_ += sizeof(TemplateNode) + token_weight(node.tokens);
    current().push_back(std::move(node));
  }

  void add_text(std::string_view text) {
    TemplateNode node;
    node.text = text;
    add_node(std::move(node));
  }

  void add_tag(std::string_view whole_tag, std::string_view inside) {
    const std::string_view content = text::trim_white_space(inside);
    if (content.empty() || content.front() == '!') return;
    // The name after "/" is not compared: a closing tag ends the innermost block, and is dropped
    // when none is open.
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
    // Numbering comes before open_block removes the block's name, so a name that is a path uses up
    // a slot too.
    number_paths(*tokens);
    if (opens_block) {
      open_block(std::move(*tokens));
      return;
    }
    TemplateNode node;
    node.kind = TemplateNode::Kind::Expression;
    node.tokens = std::move(*tokens);
    add_node(std::move(node));
  }

  // After the last tag path_count_ is one more than the highest slot, which makes it the size a
  // render needs for its memos.
  void number_paths(TokenList& tokens) {
    for (TemplateToken& token : tokens) {
      if (token.kind == TemplateToken::Kind::Path) token.path.slot = path_count_++;
      number_paths(token.children);
    }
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

  // Needs an open block, which both callers check. The block is popped before add_node runs, so
  // that current() is already the parent's list.
  void close_block() {
    OpenBlock block = std::move(open_.back());
    open_.pop_back();
    TemplateNode node;
    node.kind = TemplateNode::Kind::Block;
    node.block = block_kind(block.name);
    node.text = block.name;
    node.tokens = std::move(block.arguments);
    node.body = std::move(block.body);
    node.otherwise = std::move(block.otherwise);
    add_node(std::move(node));
  }

  NodeList root_;
  std::vector<OpenBlock> open_;
  std::size_t weight_ = 0;
  std::uint32_t path_count_ = 0;
};

}  // namespace

std::shared_ptr<const CompiledTemplate> compile_template(std::string_view text) {
  auto compiled = std::make_shared<CompiledTemplate>();
  compiled->text = text;
  Parser parser;
  compiled->nodes = parser.parse(compiled->text);
  compiled->weight = sizeof(CompiledTemplate) + compiled->text.size() + parser.weight();
  compiled->path_count = parser.path_count();
  return compiled;
}

}  // namespace quorvelin::templates
