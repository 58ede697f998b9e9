#pragma once
// The tokens of one template tag: literals, paths, parenthesised sub-expressions and key=value
// named arguments.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "mock/template/faker.h"

namespace quorvelin::templates {

// Parentheses, named-argument chains and blocks nest at most this deep; deeper input stays text
// so that nothing recurses without bound.
inline constexpr int kMaxNesting = 256;

// What the first segment of a path names inside an "each" or "repeat" block.
enum class ScopeWord : std::uint8_t { None, This, Index, First, Last, Key };

// A helper's place in the helper table (see helpers.h).
using HelperId = std::int16_t;
inline constexpr HelperId kNoHelper = -1;

// A path as read once from its tag, so that rendering never splits it again.
struct PathWords {
  std::vector<std::string_view> segments;  // between the dots; none for the empty path
  ScopeWord scope_word = ScopeWord::None;  // what the first segment names
  bool has_rest = false;                   // something follows the first "."
  bool fake = false;                       // "faker.<kind>"
  FakeKind fake_kind = kNoFakeKind;        // what follows "faker.", when it names a kind
  HelperId helper = kNoHelper;             // the helper the whole word names
  std::uint32_t slot = 0;  // its number among the paths of its template, for a render's memos
};

struct TemplateToken;
using TokenList = std::vector<TemplateToken>;

struct TemplateToken {
  enum class Kind { Literal, Path, SubExpression, Named };
  Kind kind = Kind::Literal;
  std::optional<Json> literal;  // Literal: null, boolean, number or text
  std::string_view text;        // Path: the word as written; Named: the key (views into the tag)
  TokenList children;           // SubExpression: its tokens; Named: exactly one, the value
  PathWords path;               // Path only
};

inline constexpr std::string_view kFakerPrefix = "faker.";

// The words of `path`, split at its dots.
PathWords read_path(std::string_view path);

// Cuts a tag's text into tokens. The tokens view into `text`, which must outlive them. Nothing
// when the text nests deeper than kMaxNesting.
std::optional<TokenList> tokenize_expression(std::string_view text);

}  // namespace quorvelin::templates
