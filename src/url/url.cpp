/*
 * Turns a URL string into a Url with a state machine over its bytes, and writes a Url, its request
 * target and form bodies as text. parse() cleans the input and gives it to a Parser, whose run()
 * feeds step() one byte at a time; a state may move the pointer back so that the next one reads
 * the same bytes again. Host text goes through parse_host() or parse_opaque_host(). Components are
 * escaped as they are stored, so text() only joins them. A failure ends the parse and is returned
 * in the Expected result.
 */
#include "url/url.h"

#include <unicode/uidna.h>

#include <array>
#include <charconv>

#include "text/ascii.h"
#include "text/percent.h"
#include "text/utf8.h"

namespace quorvelin::url {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Percent-encode sets, as predicates over one byte. Bytes above 0x7E are in every set.
bool in_c0_set(unsigned char c) {
  // None of the sets from here to in_userinfo_set holds '%', so an escape already in the input
  // passes through: "%41" does not become "%2541".
  return c < 0x20 || c > 0x7E;
}
bool in_fragment_set(unsigned char c) {
  return in_c0_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(unsigned char c) {
  return in_c0_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(unsigned char c) {
  return in_query_set(c) || c == '\'';
}
bool in_path_set(unsigned char c) {
  return in_c0_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
         c == '^' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo_set(unsigned char c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= ']') || c == '|';
}

// Every byte of `bytes` in the set becomes %XX; the form serialiser writes a space as "+".
enum class Space { AsIs, AsPlus };
template <class InSet>
void append_encoded(std::string_view bytes, InSet in_set, std::string& out,
                    Space space = Space::AsIs) {
  for (unsigned char c : bytes) {
    // The space is tested before the set, because the form serialiser's set holds it too and would
    // give %20.
    if (c == ' ' && space == Space::AsPlus)
      out += '+';
    else if (in_set(c))
      text::append_percent_encoded(out, c);
    else
      out += char(c);
  }
}

// The schemes the clients speak.
bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}
// File URLs are read as other schemes' are: the proxy shows them and never forwards them.
bool is_special(std::string_view scheme) {
  // ftp gets the special host, slash and port rules but is no web scheme, so the parser takes it
  // only with any_scheme.
  return is_web_scheme(scheme) || scheme == "ftp";
}

// --- hosts ---------------------------------------------------------------------------------

bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  // parse_host() checks the decoded domain, so a '%' still there is refused; an opaque host may
  // keep its escapes.
  return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// An IPv4 number part: decimal, 0x-hex or 0-octal. Empty text (after "0x") counts as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // An empty part, as between the dots of "1..2", is no number; only text emptied by removing "0x"
  // reaches the 0 below.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit;
    if (radix == 16 && text::is_hex_digit(c))
      digit = text::hex_digit_value(c);
    else if (radix == 10 && is_digit(c))
      digit = c - '0';
    else if (radix == 8 && c >= '0' && c <= '7')
      digit = c - '0';
    else
      return std::nullopt;
    value = value * radix + digit;
    // Clamping after each digit keeps the next multiplication within 64 bits, and the clamped
    // value, just under 2^40, still exceeds the largest limit parse_ipv4() sets, 2^32.
    if (value > 0xFFFFFFFFull * 256) value = 0xFFFFFFFFull * 256;  // saturate: already too big
  }
  return value;
}

// Gives one part more than there are separators, empty ones included: "a//b" gives "a", "" and
// "b". The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, found - start));
    start = found + 1;
  }
}

// The domain without the one empty label a final "." leaves.
std::string_view without_final_dot(std::string_view domain) {
  return domain.ends_with('.') ? domain.substr(0, domain.size() - 1) : domain;
}

// The last label alone decides whether a host must be an IPv4 address: "a.0x1" is then sent to
// parse_ipv4() and fails at "a".
bool ends_in_a_number(std::string_view domain) {
  if (domain.empty()) return false;
  std::string_view labels = without_final_dot(domain);
  // Without a dot rfind() returns npos, and npos + 1 wraps to 0, so the whole text is the last
  // label.
  std::string_view last = labels.substr(labels.rfind('.') + 1);
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

Expected<std::string> parse_ipv4(std::string_view domain) {
  const auto invalid = [] { return fail("Invalid IPv4 address"); };
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::string_view rest = without_final_dot(domain);
  while (true) {
    // Checked before the store, so a fifth part fails instead of being written past the array.
    if (count == numbers.size()) return invalid();
    std::size_t dot = rest.find('.');
    auto number = parse_ipv4_number(rest.substr(0, dot));
    if (!number) return invalid();
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return invalid();
  // The last part fills the 5 - count bytes that the others leave. For "127.1" count is 2, so the
  // last part must be below 2^24, and the address is (127 << 24) + 1, written as 127.0.0.1.
  std::uint64_t limit = 1ull << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return invalid();
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  char buffer[16];
  char* end = buffer;
  for (int shift = 24; shift >= 0; shift -= 8) {
    end = std::to_chars(end, buffer + sizeof buffer, (address >> shift) & 0xFF).ptr;
    if (shift) *end++ = '.';
  }
  return std::string(buffer, end);
}

// Takes the text between the brackets and returns the address with brackets, in lower-case hex.
// `compress` is the index just after the piece that "::" takes up, or -1 without one; later pieces
// are stored from there and moved to the end once their number is known.
Expected<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> pieces{};
  int piece_index = 0;
  int compress = -1;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
  const auto invalid = [] { return fail("Invalid IPv6 address"); };
  if (at(i) == ':') {
    if (at(i + 1) != ':') return invalid();
    i += 2;
    compress = ++piece_index;
  }
  while (i < input.size()) {
    if (piece_index == 8) return invalid();
    if (at(i) == ':') {
      if (compress != -1) return invalid();
      ++i;
      // The "::" uses up a piece itself, so it stands for at least one zero, and a second "::" is
      // refused above.
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && text::is_hex_digit(at(i))) {
      value = value * 16 + text::hex_digit_value(at(i));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      if (length == 0) return invalid();
      i -= length;
      // The four numbers need two pieces, so they can start at index 6 at the latest.
      if (piece_index > 6) return invalid();
      int numbers_seen = 0;
      while (i < input.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(i) == '.' && numbers_seen < 4)
            ++i;
          else
            return invalid();
        }
        if (!is_digit(at(i))) return invalid();
        // A digit after a leading 0 is refused, so "01" fails here although parse_ipv4_number()
        // reads it as octal.
        while (is_digit(at(i))) {
          int number = at(i) - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return invalid();
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return invalid();
          ++i;
        }
        pieces[piece_index] = std::uint16_t(pieces[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return invalid();
      break;
    } else if (at(i) == ':') {
      ++i;
      // A single colon needs something after it: "1:" fails, while the second colon of "1::" is
      // handled at the top of the loop.
      if (i >= input.size()) return invalid();
    } else if (i < input.size()) {
      return invalid();
    }
    pieces[piece_index++] = std::uint16_t(value);
  }
  if (compress != -1) {
    // Moves the pieces after "::" to the end, last one first. For "1::2" piece_index is 3 and
    // compress is 2, so one swap takes the 2 from index 2 to index 7 and leaves zeros between.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(pieces[piece_index], pieces[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return invalid();
  }

  // The first longest run of two or more zero pieces is written "::".
  int best_start = -1, best_length = 1;
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && pieces[end] == 0) ++end;
    // The strict comparison keeps the first of equal runs: 1:0:0:2:0:0:3:4 becomes [1::2:0:0:3:4].
    if (end - start > best_length) {
      best_start = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out = "[";
  for (int k = 0; k < 8; ++k) {
    if (k == best_start) {
      // Past index 0 the piece before has already written one of the two colons.
      out += k == 0 ? "::" : ":";
      k += best_length - 1;
      continue;
    }
    char buffer[8];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, pieces[k], 16);
    out.append(buffer, end);
    if (k != 7) out += ':';
  }
  out += ']';
  return out;
}

// ASCII without an "xn--" label needs only lower-casing, which spares opening ICU. A label with
// that prefix holds Punycode, which ICU has to check.
bool needs_idna(std::string_view domain) {
  for (unsigned char c : domain)
    if (c >= 0x80) return true;
  for (std::size_t i = 0; i + 4 <= domain.size(); ++i)
    if ((i == 0 || domain[i - 1] == '.') && text::lower_ascii_char(domain[i]) == 'x' &&
        text::lower_ascii_char(domain[i + 1]) == 'n' && domain[i + 2] == '-' &&
        domain[i + 3] == '-')
      return true;
  return false;
}

// UTS #46 processing as the URL Standard sets it up: non-transitional, no hyphen or length
// checks, bidi and joiner checks on.
Expected<std::string> domain_to_ascii(const std::string& domain) {
  if (!needs_idna(domain)) {
    std::string out = domain;
    for (char& c : out) c = text::lower_ascii_char(c);
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return fail("Invalid host");
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()), out.data(),
                                          int32_t(out.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions do nothing when the status already holds a failure, so it is reset before the
    // second call, which has the length that the first one reported.
    status = U_ZERO_ERROR;
    out.resize(length);
    info = UIDNA_INFO_INITIALIZER;
    length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()), out.data(),
                                    int32_t(out.size()), &info, &status);
  }
  uidna_close(idna);
  constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  // ICU reports faults in the name itself through info.errors and not through status, so both are
  // tested.
  if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0 || length == 0)
    return fail("Invalid host");
  out.resize(length);
  return out;
}

// The host of a URL of another scheme: kept as written, C0 controls and other bytes escaped.
Expected<std::string> parse_opaque_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return fail("Invalid IPv6 address");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  for (unsigned char c : input)
    if (is_forbidden_host_byte(c)) return fail("Invalid host");
  std::string out;
  append_encoded(input, in_c0_set, out);
  return out;
}

Expected<std::string> parse_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" is its own last character and fails here, so size() - 2 below cannot wrap.
    if (input.back() != ']') return fail("Invalid IPv6 address");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Decoding comes first, so that an encoded "%2F" meets the forbidden-byte check as a slash. The
  // IPv4 test comes last, on the ASCII form, so that full-width digits, which IDNA maps to ASCII,
  // count as digits.
  std::string domain = text::percent_decode(input);
  if (!text::is_valid_utf8(domain)) domain = text::to_valid_utf8(domain);
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return ascii;
  if (ascii->empty()) return fail("Invalid host");
  for (unsigned char c : *ascii)
    if (is_forbidden_domain_byte(c)) return fail("Invalid host");
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// --- the parser ----------------------------------------------------------------------------

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}
bool is_double_dot(std::string_view segment) {
  if (segment.size() != 2 && segment.size() != 4 && segment.size() != 6) return false;
  std::string lower;
  for (char c : segment) lower += text::lower_ascii_char(c);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// Reverses the join in run(): "/a/b" gives "a" and "b", "/" gives one empty segment and an empty
// path gives none.
std::vector<std::string> split_path(std::string_view path) {
  if (path.empty()) return {};
  if (path.front() == '/') path.remove_prefix(1);
  auto parts = split(path, '/');
  return {parts.begin(), parts.end()};
}

// After Scheme, a special URL heads for Authority or, with a base of the same scheme, perhaps
// Relative. Another scheme goes to PathOrAuthority if a '/' follows the colon, and to OpaquePath
// if not.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  PathOrAuthority,
  OpaquePath,
  SpecialRelativeOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  PathStart,
  Path,
  Query,
  Fragment,
};

// Leading and trailing C0 controls and spaces go, and so do tabs and line breaks anywhere.
std::string clean_input(std::string_view input, const ParseOptions& options) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
    input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  // Checked after the removal, since dropping a tab between two bytes can join them into a valid
  // sequence.
  if (options.keep_invalid_utf8 || text::is_valid_utf8(out)) return out;
  return text::to_valid_utf8(out);
}

// Serves one parse: the state, buffer and flags are not reset by run(), so each URL needs its own
// Parser. `base_` is borrowed and must stay valid until run() returns.
class Parser {
 public:
  Parser(std::string input, const Url* base, ParseOptions options)
      : input_(std::move(input)), base_(base), options_(options) {}

  Expected<Url> run() {
    // A step may move the pointer back, so the end is reached only when a step leaves it there.
    const auto end = std::ptrdiff_t(input_.size());
    // A --pointer_ in a step cancels this ++, so the next state sees the same byte.
    for (pointer_ = 0;; ++pointer_) {
      bool eof = pointer_ >= end;
      // The end has its own flag, because a zero byte may also stand inside the input.
      auto step = this->step(eof ? '\0' : input_[pointer_], eof);
      if (!step) return step.failure();
      if (pointer_ >= end) break;
    }
    // Segments are joined only now, so that ".." could drop one on the way. An opaque path has
    // been written straight to url_.path.
    if (!url_.opaque_path) {
      url_.path.clear();
      for (const auto& segment : path_) {
        url_.path += '/';
        url_.path += segment;
      }
    }
    return url_;
  }

 private:
  bool special() const { return is_special(url_.scheme); }
  // A path or host ends at these; a backslash is a slash only in special URLs.
  bool is_slash(char c) const { return c == '/' || (c == '\\' && special()); }
  bool ends_authority(char c, bool eof) const { return eof || is_slash(c) || c == '?' || c == '#'; }

  bool remaining_starts_with(char c) const {
    return pointer_ + 1 < std::ptrdiff_t(input_.size()) && input_[pointer_ + 1] == c;
  }

  void shorten_path() {
    // Going above the root is ignored: "/../a" gives "/a".
    if (!path_.empty()) path_.pop_back();
  }

  // "?" opens the query and "#" the fragment; false for anything else.
  bool begin_query_or_fragment(bool eof, char c) {
    if (eof || (c != '?' && c != '#')) return false;
    if (c == '?') {
      // Set even when nothing follows, so "/a?" has an empty query and text() writes its "?".
      url_.query = "";
      state_ = State::Query;
    } else {
      url_.fragment = "";
      state_ = State::Fragment;
    }
    return true;
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  Expected<void> step(char c, bool eof) {
    switch (state_) {
      case State::SchemeStart:
        if (!eof && is_alpha(c)) {
          buffer_ += text::lower_ascii_char(c);
          state_ = State::Scheme;
        } else {
          state_ = State::NoScheme;
          --pointer_;
        }
        return {};
      case State::Scheme:
        if (!eof && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
          buffer_ += text::lower_ascii_char(c);
        } else if (!eof && c == ':') {
          // A host and port without a scheme, such as "localhost:80", read as the scheme
          // "localhost" and fail here unless any_scheme is set.
          if (!is_web_scheme(buffer_) && !options_.any_scheme)
            return fail("Unsupported URL scheme");
          url_.scheme = std::move(buffer_);
          // A moved-from string has an unspecified value, and later states need an empty buffer.
          buffer_.clear();
          if (!special()) {
            url_.has_host = false;
            if (remaining_starts_with('/')) {
              state_ = State::PathOrAuthority;
              ++pointer_;
            } else {
              url_.opaque_path = true;
              state_ = State::OpaquePath;
            }
          } else if (base_ && base_->scheme == url_.scheme) {
            state_ = State::SpecialRelativeOrAuthority;
          } else {
            state_ = State::SpecialAuthoritySlashes;
          }
        } else {
          buffer_.clear();
          state_ = State::NoScheme;
          // The text was no scheme after all. The loop in run() turns -1 into 0, so "a/b" is read
          // again from its first byte as a relative URL.
          pointer_ = -1;
        }
        return {};
      case State::NoScheme:
        // This check lets the Relative states use base_ freely; the way in through
        // SpecialRelativeOrAuthority has tested it already.
        if (!base_ || !is_special(base_->scheme)) return fail("Relative URL without a base");
        state_ = State::Relative;
        --pointer_;
        return {};
      case State::PathOrAuthority:
        if (!eof && c == '/') {
          url_.has_host = true;
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return {};
      case State::OpaquePath:
        if (!begin_query_or_fragment(eof, c) && !eof)
          append_encoded(std::string_view(&c, 1), in_c0_set, url_.path);
        return {};
      case State::SpecialRelativeOrAuthority:
        if (!eof && c == '/' && remaining_starts_with('/')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::Relative;
          --pointer_;
        }
        return {};
      case State::Relative:
        url_.scheme = base_->scheme;
        if (!eof && (c == '/' || c == '\\')) {
          state_ = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          path_ = split_path(base_->path);
          url_.query = base_->query;
          if (!begin_query_or_fragment(eof, c) && !eof) {
            url_.query.reset();
            shorten_path();
            state_ = State::Path;
            --pointer_;
          }
        }
        return {};
      case State::RelativeSlash:
        // A second slash starts a new authority, as in "//host/a"; a single one keeps the base's
        // authority and starts an empty path.
        if (!eof && (c == '/' || c == '\\')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
        } else {
          copy_authority_from_base();
          state_ = State::Path;
          --pointer_;
        }
        return {};
      case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (!eof && c == '/' && remaining_starts_with('/'))
          ++pointer_;
        else
          --pointer_;
        return {};
      case State::SpecialAuthorityIgnoreSlashes:
        if (eof || (c != '/' && c != '\\')) {
          state_ = State::Authority;
          --pointer_;
        }
        return {};
      case State::Authority:
        if (!eof && c == '@') {
          // An earlier '@' turns out to belong to the credentials. In "a@b@h" the first one stores
          // "a" and the second adds "%40b", so the username is "a%40b" and the host "h".
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_encoded(std::string_view(&b, 1), in_userinfo_set,
                           password_token_seen_ ? url_.password : url_.username);
          }
          buffer_.clear();
        } else if (ends_authority(c, eof)) {
          if (at_sign_seen_ && buffer_.empty()) return fail("Missing host");
          pointer_ -= std::ptrdiff_t(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          buffer_ += c;
        }
        return {};
      case State::Host:
        // A colon inside brackets belongs to an IPv6 address and starts no port.
        if (!eof && c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return fail("Missing host");
          if (auto host = take_host(); !host) return host;
          state_ = State::Port;
        } else if (ends_authority(c, eof)) {
          --pointer_;
          if (buffer_.empty() && special()) return fail("Missing host");
          if (auto host = take_host(); !host) return host;
          state_ = State::PathStart;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_ += c;
        }
        return {};
      case State::Port:
        if (!eof && is_digit(c)) {
          port_value_ = port_value_ * 10 + unsigned(c - '0');
          // Tested after each digit, so the value never exceeds 655359 and cannot overflow,
          // however many digits follow. Leading zeros do no harm: "00080" is 80.
          if (port_value_ > 65535) return fail("Invalid port");
          port_digits_ = true;
        } else if (ends_authority(c, eof)) {
          if (port_digits_) {
            if (default_port(url_.scheme) == port_value_)
              url_.port.reset();
            else
              url_.port = std::uint16_t(port_value_);
          }
          state_ = State::PathStart;
          --pointer_;
        } else {
          return fail("Invalid port");
        }
        return {};
      case State::PathStart:
        if (special()) {
          state_ = State::Path;
          if (eof || !is_slash(c)) --pointer_;
        } else if (!begin_query_or_fragment(eof, c) && !eof) {
          state_ = State::Path;
          if (c != '/') --pointer_;
        }
        return {};
      case State::Path:
        if (ends_authority(c, eof)) {
          bool slash = !eof && is_slash(c);
          // Dots in the last segment leave an empty one behind, so the path ends in a slash:
          // "/a/b/.." gives "/a/". With a slash after them nothing is added: "/a/../b" gives "/b".
          if (is_double_dot(buffer_)) {
            shorten_path();
            if (!slash) path_.emplace_back();
          } else if (is_single_dot(buffer_)) {
            if (!slash) path_.emplace_back();
          } else {
            path_.push_back(buffer_);
          }
          buffer_.clear();
          // Does nothing at a slash or at the end, and the state stays Path for the next segment.
          begin_query_or_fragment(eof, c);
        } else {
          append_encoded(std::string_view(&c, 1), in_path_set, buffer_);
        }
        return {};
      case State::Query:
        if (eof || c == '#') {
          // The query was set to "" on the way into this state, so the dereference is valid; the
          // fragment is set likewise before Fragment.
          append_encoded(buffer_, special() ? in_special_query_set : in_query_set, *url_.query);
          buffer_.clear();
          if (!eof) {
            url_.fragment = "";
            state_ = State::Fragment;
          }
        } else {
          buffer_ += c;
        }
        return {};
      case State::Fragment:
        if (!eof) append_encoded(std::string_view(&c, 1), in_fragment_set, *url_.fragment);
        return {};
    }
    return {};
  }

  Expected<void> take_host() {
    // The scheme must be known by now, because it picks the host rules.
    auto host = special() ? parse_host(buffer_) : parse_opaque_host(buffer_);
    if (!host) return host.failure();
    url_.host = std::move(*host);
    buffer_.clear();
    return {};
  }

  std::string input_;
  const Url* base_;
  ParseOptions options_;
  // Signed, because a step may move it to -1.
  std::ptrdiff_t pointer_ = 0;
  State state_ = State::SchemeStart;
  std::string buffer_;
  bool at_sign_seen_ = false;
  // Stays set across several '@', so everything after the first ':' goes to the password:
  // "u:p:q@h" gives "p%3Aq".
  bool password_token_seen_ = false;
  bool inside_brackets_ = false;
  unsigned port_value_ = 0;
  bool port_digits_ = false;
  std::vector<std::string> path_;
  Url url_;
};

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

Expected<Url> parse(std::string_view input, const Url* base, ParseOptions options) {
  return Parser(clean_input(input, options), base, options).run();
}

std::string Url::text() const {
  std::string out = scheme + ":";
  if (has_host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += request_target();
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string Url::request_target() const {
  // The fragment is left out here, and text() adds it after this part.
  std::string out = path.empty() && is_special(scheme) ? "/" : path;
  if (query) out += "?" + *query;
  return out;
}

std::uint16_t Url::effective_port() const {
  // 0 means that neither the URL nor its scheme gives a port.
  return port ? *port : default_port(scheme).value_or(0);
}

std::string Url::hostname() const {
  // "[::1]" becomes "::1"; the size test keeps the subtraction from wrapping.
  if (host.size() >= 2 && host.front() == '[') return host.substr(1, host.size() - 2);
  return host;
}

std::string form_urlencode(std::string_view text) {
  auto in_form_set = [](unsigned char c) {
    return !(is_alpha(char(c)) || is_digit(char(c)) || c == '*' || c == '-' || c == '.' ||
             c == '_');
  };
  std::string out;
  out.reserve(text.size());
  append_encoded(text, in_form_set, out, Space::AsPlus);
  return out;
}

std::string form_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair adds at least "=", so `out` is empty only before the first, even if that pair's
    // name and value are both empty.
    if (!out.empty()) out += '&';
    out += form_urlencode(name);
    out += '=';
    out += form_urlencode(value);
  }
  return out;
}

}  // namespace quorvelin::url
