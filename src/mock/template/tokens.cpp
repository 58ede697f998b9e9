/*
 * Reads a tag by recursive descent, with one cursor shared by all the reading methods, each of
 * which leaves it after what it consumed. Unclosed quotes and parentheses simply end with the
 * text, and a stray closing parenthesis is skipped; only excessive nesting yields no result. That
 * case is signalled by a flag which the callers check as they unwind. Words that are not literals
 * are resolved on the spot into path segments, scope word, faker kind and helper.
 */
#include "mock/template/tokens.h"

#include <algorithm>

#include "mock/template/faker.h"
#include "mock/template/helpers.h"
#include "mock/template/unicode.h"
#include "mock/template/values.h"
#include "text/white_space.h"

namespace quorvelin::templates {
namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

ScopeWord scope_word(std::string_view head) {
  if (head == "this") return ScopeWord::This;
  if (head == "@index") return ScopeWord::Index;
  if (head == "@first") return ScopeWord::First;
  if (head == "@last") return ScopeWord::Last;
  if (head == "@key") return ScopeWord::Key;
  return ScopeWord::None;
}

// The cursor is never rewound, so an instance serves a single run.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::optional<TokenList> run() {
    TokenList tokens;
    read_list(tokens, /*sub_expression=*/false, 0);
    if (too_deep_) return std::nullopt;
    return tokens;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }

  // Quotes do not end a word: a"b is one word. `offset` must lie inside the text.
  bool ends_word_at(std::size_t offset) const {
    const char c = text_[offset];
    if (c == '(' || c == ')') return true;
    return text::is_white_space(code_point_at(text_, offset).value);
  }

  void read_list(TokenList& out, bool sub_expression, int depth) {
    out.reserve(4);  // most tags hold a helper and a few arguments
    // The flag must be tested here: a refused sub-expression leaves the cursor on its "(", and the
    // loop would otherwise read it again without end.
    while (!at_end() && !too_deep_) {
      const CodePoint c = code_point_at(text_, pos_);
      if (text::is_white_space(c.value)) {
        pos_ += c.length;
      } else if (text_[pos_] == ')') {
        ++pos_;
        if (sub_expression) return;
      } else {
        out.push_back(read_token(depth));
      }
    }
  }

  TemplateToken read_token(int depth) {
    const char c = text_[pos_];
    if (c == '"' || c == '\'') return read_quoted(c);
    if (c == '(') return read_sub_expression(depth);
    return read_word(depth);
  }

  // The token keeps the default Literal kind, so a quoted "5" or "true" stays text. Whatever
  // follows the closing quote starts a new token, even without a space.
  TemplateToken read_quoted(char quote) {
    ++pos_;
    std::string value;
    while (!at_end()) {
      const char c = text_[pos_];
      if (c == quote) {
        ++pos_;
        break;
      }
      // A backslash that is the very last character has nothing to escape and is kept as written.
      if (c == '\\' && pos_ + 1 < text_.size()) {
        const char next = text_[pos_ + 1];
        if (next == 'n') {
          value.push_back('\n');
          pos_ += 2;
        } else if (next == 't') {
          value.push_back('\t');
          pos_ += 2;
        } else {
          // Any other escape drops the backslash and copies the next code point whole, which is
          // how a quote gets into its own string.
          const std::size_t length = code_point_at(text_, pos_ + 1).length;
          value.append(text_.substr(pos_ + 1, length));
          pos_ += 1 + length;
        }
        continue;
      }
      value.push_back(c);
      ++pos_;
    }
    TemplateToken token;
    token.literal = std::move(value);
    return token;
  }

  TemplateToken read_sub_expression(int depth) {
    TemplateToken token;
    // Depth starts at 0, so 256 nested parentheses are accepted and the 257th, arriving with depth
    // 256, sets the flag.
    if (depth >= kMaxNesting) {
      too_deep_ = true;
      return token;
    }
    ++pos_;
    token.kind = TemplateToken::Kind::SubExpression;
    read_list(token.children, /*sub_expression=*/true, depth + 1);
    return token;
  }

  TemplateToken read_word(int depth) {
    const std::size_t start = pos_;
    while (!at_end() && !ends_word_at(pos_)) {
      // A leading "=" has no key before it and remains part of the word.
      if (text_[pos_] == '=' && pos_ > start)
        return read_named(text_.substr(start, pos_ - start), depth);
      pos_ += code_point_at(text_, pos_).length;
    }
    return finished_word(text_.substr(start, pos_ - start));
  }

  // A value may itself be named: a=b=c becomes `a` holding `b` holding the path c. Each link
  // recurses, so it counts towards the same limit as parentheses.
  TemplateToken read_named(std::string_view key, int depth) {
    TemplateToken token;
    if (depth >= kMaxNesting) {
      too_deep_ = true;
      return token;
    }
    ++pos_;  // the "="
    token.kind = TemplateToken::Kind::Named;
    token.text = key;
    if (at_end()) {
      token.children.emplace_back().literal = nullptr;  // the null literal
    } else if (text_[pos_] == '(' || text_[pos_] == '"' || text_[pos_] == '\'') {
      token.children.push_back(read_token(depth + 1));
    } else {
      token.children.push_back(read_word(depth + 1));  // empty when a separator follows
    }
    return token;
  }

  // Literal names match exactly, so "True" is a path. An empty word also becomes a path, one with
  // no segments.
  static TemplateToken finished_word(std::string_view word) {
    TemplateToken token;
    if (word == "true") {
      token.literal = true;
    } else if (word == "false") {
      token.literal = false;
    } else if (word == "null") {
      token.literal = nullptr;
    } else if (auto number = number_literal(word)) {
      token.literal = number_value(*number);
    } else {
      token.kind = TemplateToken::Kind::Path;
      token.text = word;
      token.path = read_path(word);
    }
    return token;
  }

  static std::optional<double> number_literal(std::string_view word) {
    // Words such as ".5", "+5" and a lone "-" fail this test and become paths.
    const bool starts_like_number =
        !word.empty() && (is_ascii_digit(word[0]) || (word[0] == '-' && word.size() >= 2));
    if (!starts_like_number) return std::nullopt;
    return parse_decimal(word, /*allow_plus=*/false);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool too_deep_ = false;
};

}  // namespace

PathWords read_path(std::string_view path) {
  PathWords words;
  const std::size_t dot = path.find('.');
  words.scope_word = scope_word(path.substr(0, dot));
  // "this.name" has a rest, while "this" and "this." have none.
  words.has_rest = dot != std::string_view::npos && dot + 1 < path.size();
  words.fake = path.starts_with(kFakerPrefix);
  if (words.fake) words.fake_kind = find_fake_kind(path.substr(kFakerPrefix.size()));
  // The helper is looked up by the whole word, dots included, unlike the scope word.
  words.helper = find_helper(path);
  // Without this return the loop below would add one empty segment for an empty path.
  if (path.empty()) return words;
  words.segments.reserve(static_cast<std::size_t>(std::count(path.begin(), path.end(), '.')) + 1);
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('.', start);
    // For the last segment `end` is npos, and substr cuts the oversized length at the end of the
    // path. Empty segments are kept: "a..b" gives "a", "" and "b".
    words.segments.push_back(path.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return words;
}

std::optional<TokenList> tokenize_expression(std::string_view text) {
  return Tokenizer(text).run();
}

}  // namespace quorvelin::templates
