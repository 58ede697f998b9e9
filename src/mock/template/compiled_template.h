#pragma once
// A template read once into a tree of text runs, tags and blocks, ready to render many times.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mock/template/tokens.h"

namespace quorvelin::templates {

struct TemplateNode;
using NodeList = std::vector<TemplateNode>;

// The blocks the renderer knows; any other name renders its body once.
enum class BlockKind : std::uint8_t { If, Unless, Each, Repeat, Other };

struct TemplateNode {
  enum class Kind { Text, Expression, Block };
  Kind kind = Kind::Text;
  BlockKind block = BlockKind::Other;  // Block only
  std::string_view text;               // Text: the run of text; Block: the name
  TokenList tokens;                    // Expression: its tokens; Block: its arguments
  NodeList body;
  NodeList otherwise;  // the else part
};

struct CompiledTemplate {
  std::string text;  // what the nodes view into; never moved once they exist
  NodeList nodes;
  std::size_t weight = 0;      // an estimate of the bytes held, for the cache's budget
  std::size_t path_count = 0;  // the paths in its tokens, numbered by their slots
  // The size of the last rendering, so that the next one reserves its output once.
  mutable std::atomic<std::size_t> output_size_hint = 0;
};

// Reads `text` into a template that owns a copy of it.
std::shared_ptr<const CompiledTemplate> compile_template(std::string_view text);

}  // namespace quorvelin::templates
