#pragma once
// The tokens of one template tag: literals, paths, parenthesised sub-expressions and key=value
// named arguments.

#include <optional>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace quorvelin::templates {

// Parentheses, named-argument chains and blocks nest at most this deep; deeper input stays text
// so that nothing recurses without bound.
inline constexpr int kMaxNesting = 256;

struct TemplateToken;
using TokenList = std::vector<TemplateToken>;

struct TemplateToken {
  enum class Kind { Literal, Path, SubExpression, Named };
  Kind kind = Kind::Literal;
  std::optional<Json> literal;  // Literal: null, boolean, number or text
  std::string_view text;        // Path: the word as written; Named: the key (views into the tag)
  TokenList children;           // SubExpression: its tokens; Named: exactly one, the value
};

// Cuts a tag's text into tokens. The tokens view into `text`, which must outlive them. Nothing
// when the text nests deeper than kMaxNesting.
std::optional<TokenList> tokenize_expression(std::string_view text);

}  // namespace quorvelin::templates
