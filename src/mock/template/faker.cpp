/*
 * Makes random sample data from the name of a kind. A table pairs names with functions that append
 * to the caller's string, so larger values such as addresses and paragraphs are put together from
 * smaller ones without temporary strings for each piece. find_fake_kind turns a name into its
 * position in the table, and append_fake calls the function at that position. A caller can
 * therefore look a name up once and draw from it many times; generate_fake does both in one call.
 */
#include "mock/template/faker.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <span>
#include <unordered_map>

#include "mock/template/clock.h"
#include "mock/template/faker_tables.h"
#include "mock/template/random.h"
#include "mock/template/unicode.h"

namespace quorvelin::templates {
namespace {

using namespace faker_tables;

// The table must not be empty, because size() - 1 would wrap around. The upper bound is the last
// index, so the draw has to include both its ends.
template <class Table>
auto pick_word(const Table& table) {
  return table[static_cast<std::size_t>(random_unsigned(0, table.size() - 1))];
}

std::int64_t between(std::int64_t low, std::int64_t high) {
  return random_int(low, high);
}

// The setting's address, without a trailing "/", else `fallback`. Read at every draw, so that a
// changed setting needs no restart.
void append_service_base(std::string& out, std::string_view setting, std::string_view fallback) {
  // getenv needs a terminated string, which a view does not promise, hence the copy.
  const char* configured = std::getenv(std::string(setting).c_str());
  // A setting that is present but empty counts as not set. Trailing slashes come off because the
  // callers append a path that starts with one.
  std::string_view base = configured && *configured ? std::string_view(configured) : fallback;
  while (base.ends_with('/')) base.remove_suffix(1);
  out += base;
}

// Digits are drawn one by one, so leading zeros survive and the length is exactly `count`.
void append_digits(std::string& out, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + between(0, 9)));
}

void append_words(std::string& out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back(' ');
    out += pick_word(kFillerWords);
  }
}

void append_sentence(std::string& out) {
  // `out` may already hold text, such as the earlier sentences of a paragraph, so the capital is
  // placed where this sentence starts. For "l", 108 - 97 + 65 gives 76, which is "L".
  const std::size_t start = out.size();
  append_words(out, static_cast<int>(between(6, 13)));
  // The filler words are lower-case ASCII: the first letter is made upper case in place.
  if (out.size() > start) out[start] = static_cast<char>(out[start] - 'a' + 'A');
  out.push_back('.');
}

// The random seconds stay below a full day of 86400. With -1 as the highest day, the latest result
// is one day back plus 86399 seconds, which is one second before the rounded-up present and so
// still in the past.
void append_date_offset(std::string& out, int low_days, int high_days) {
  const auto offset =
      std::chrono::days(between(low_days, high_days)) + std::chrono::seconds(between(0, 86399));
  // From the next whole second, so that the written time keeps the bounds: a past date stays
  // before now and a future one at least a day after it.
  append_rfc3339_seconds(out, std::chrono::ceil<std::chrono::seconds>(Clock::now()) + offset);
}

template <class... Args>
void append_formatted(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
}

// Fixed decimals without exponent: 153.07, -12.500000.
void append_fixed(std::string& out, double value, int decimals) {
  // The inner braces take `decimals` as the precision, so 2 gives two places.
  append_formatted(out, "{:.{}f}", value, decimals);
}

// Digits written as "ddd.ddd.ddd-dd" and the like: `separators` holds the character that follows
// each group, by the position of the group's last digit.
template <std::size_t N>
void append_grouped(std::string& out, const int (&digits)[N], std::string_view separators) {
  // A space in `separators` means that nothing follows that digit, and digits past its end get no
  // separator either. With a dot at positions 2 and 5 and a dash at 8, eleven digits come out as
  // 123.456.789-09.
  for (std::size_t i = 0; i < N; ++i) {
    out.push_back(static_cast<char>('0' + digits[i]));
    if (i < separators.size() && separators[i] != ' ') out.push_back(separators[i]);
  }
}

void append_cpf(std::string& out) {
  int digits[11];
  for (int i = 0; i < 9; ++i) digits[i] = static_cast<int>(between(0, 9));
  // The weights fall from check + 1 to 2, and the second check digit also covers the first, so
  // they must be made in this order. For 123456789 the first sum is 210, and 2100 % 11 is 10,
  // written as 0; the second is 255, and 2550 % 11 is 9, which ends the number in 09.
  for (int check = 9; check <= 10; ++check) {
    int sum = 0;
    for (int i = 0; i < check; ++i) sum += digits[i] * (check + 1 - i);
    const int digit = sum * 10 % 11;
    digits[check] = digit == 10 ? 0 : digit;
  }
  append_grouped(out, digits, "  .  .  -");
}

void append_cnpj(std::string& out) {
  // Starting from zeros matters: positions 8 to 10 are never drawn and form the zeros of "0001".
  int digits[14] = {};
  for (int i = 0; i < 8; ++i) digits[i] = static_cast<int>(between(0, 9));
  digits[11] = 1;  // branch 0001: the head office
  constexpr int kWeights[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  for (int check = 12; check <= 13; ++check) {
    // The first check digit uses the weights from 5, the second from 6.
    const int* weights = kWeights + (13 - check);
    int sum = 0;
    // For 11222333 with branch 0001 the first sum is 102, remainder 3, so the digit is 8. The
    // second sum includes that 8 and is 120, remainder 10, which gives 1 and the ending 81.
    for (int i = 0; i < check; ++i) sum += digits[i] * weights[i];
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0.
    digits[check] = r < 2 ? 0 : 11 - r;
  }
  append_grouped(out, digits, " .  .  /   -");
}

void append_full_name(std::string& out) {
  out += pick_word(kGivenNames);
  out.push_back(' ');
  out += pick_word(kSurnames);
}

void append_password(std::string& out) {
  for (int i = 0; i < 14; ++i) out.push_back(pick_word(kPasswordAlphabet));
}

// Taking the table as a template parameter makes each instance an ordinary function of the
// Generator type, which the table of fakes can hold directly.
template <auto& table>
void append_word_of(std::string& out) {
  out += pick_word(table);
}

// The letter an accented Portuguese lower-case letter is written as in an address, or 0.
char unaccented(char32_t c) {
  switch (c) {
    case U'à':
    case U'á':
    case U'â':
    case U'ã':
      return 'a';
    case U'ç':
      return 'c';
    case U'é':
    case U'ê':
      return 'e';
    case U'í':
      return 'i';
    case U'ó':
    case U'ô':
    case U'õ':
      return 'o';
    case U'ú':
      return 'u';
    default:
      return 0;
  }
}

// Address form of a name, as slugify_name.
void append_slug(std::string& out, std::string_view name) {
  // Names are mostly ASCII: lower-cased as they are copied, without a lower-case copy first.
  std::string lowered;
  // A byte with its top bit set belongs to a character outside ASCII. Such names are lower-cased
  // as a whole, because unaccented() knows only lower-case letters. `name` then views `lowered`,
  // which has to live as long as the loop.
  if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
    lowered = to_lower(name);
    name = lowered;
  }
  // Steps by whole code points, so an accented letter of several bytes gives one character: "São
  // Luís" becomes "sao.luis".
  for (std::size_t offset = 0; offset < name.size();) {
    const CodePoint c = code_point_at(name, offset);
    offset += c.length;
    const char32_t letter = c.value >= 'A' && c.value <= 'Z' ? c.value + 32 : c.value;
    const bool ascii_alphanumeric =
        (letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9');
    if (ascii_alphanumeric) {
      out.push_back(static_cast<char>(letter));
    } else if (char plain = unaccented(letter)) {
      out.push_back(plain);
    } else {
      // Each remaining character gets its own dot and runs are not merged, so "a - b" becomes
      // "a...b".
      out.push_back('.');
    }
  }
}

using Generator = void (*)(std::string& out);

struct Fake {
  std::string_view kind;
  Generator append;
};

// An entry's position is its FakeKind. Names have to differ, because the map built from this table
// keeps only the first of two equal ones.
constexpr Fake kFakes[] = {
    {"firstName", append_word_of<kGivenNames>},
    {"lastName", append_word_of<kSurnames>},
    {"fullName", append_full_name},
    {"name", append_full_name},
    {"username",
     [](std::string& out) {
       append_slug(out, pick_word(kGivenNames));
       append_formatted(out, "{}", between(10, 9998));
     }},
    {"email",
     [](std::string& out) {
       append_slug(out, pick_word(kGivenNames));
       out.push_back('.');
       append_slug(out, pick_word(kSurnames));
       append_formatted(out, "{}@", between(1, 99));
       out += pick_word(kMailDomains);
     }},
    {"phone",
     [](std::string& out) {
       // The 9 belongs to the number itself and joins the first four digits, as in +55 47
       // 90123-4567.
       append_formatted(out, "+55 {} 9", between(11, 98));
       append_digits(out, 4);
       out.push_back('-');
       append_digits(out, 4);
     }},
    {"word", append_word_of<kFillerWords>},
    {"words", [](std::string& out) { append_words(out, static_cast<int>(between(2, 5))); }},
    {"sentence", append_sentence},
    {"paragraph",
     [](std::string& out) {
       // Drawn once before the loop; a draw in the loop's condition would change the limit at each
       // turn.
       const auto count = between(3, 5);
       for (std::int64_t i = 0; i < count; ++i) {
         if (i > 0) out.push_back(' ');
         append_sentence(out);
       }
     }},
    {"street", append_word_of<kStreets>},
    {"city", append_word_of<kCities>},
    {"state", append_word_of<kStates>},
    {"country", [](std::string& out) { out += pick_word(kCountries).name; }},
    {"countryCode", [](std::string& out) { out += pick_word(kCountries).code; }},
    {"zipCode",
     [](std::string& out) {
       append_digits(out, 5);
       out.push_back('-');
       append_digits(out, 3);
     }},
    {"address",
     [](std::string& out) {
       out += pick_word(kStreets);
       append_formatted(out, ", {} - ", between(1, 2999));
       out += pick_word(kCities);
     }},
    {"company",
     [](std::string& out) {
       out += pick_word(kCompanyNames);
       out.push_back(' ');
       out += pick_word(kCompanySuffixes);
     }},
    {"jobTitle", append_word_of<kJobTitles>},
    {"department", append_word_of<kDepartments>},
    {"product",
     [](std::string& out) {
       out += pick_word(kProductAdjectives);
       out.push_back(' ');
       out += pick_word(kProductMaterials);
       out.push_back(' ');
       out += pick_word(kProductNouns);
     }},
    {"price", [](std::string& out) { append_fixed(out, random_below(1, 2000), 2); }},
    {"number", [](std::string& out) { append_formatted(out, "{}", between(0, 999)); }},
    {"boolean", [](std::string& out) { out += random_bool() ? "true" : "false"; }},
    {"uuid", [](std::string& out) { out += random_uuid(); }},
    {"pastDate", [](std::string& out) { append_date_offset(out, -365, -1); }},
    {"date", [](std::string& out) { append_date_offset(out, -365, -1); }},
    {"futureDate", [](std::string& out) { append_date_offset(out, 1, 365); }},
    {"latitude", [](std::string& out) { append_fixed(out, random_below(-90, 90), 6); }},
    {"longitude", [](std::string& out) { append_fixed(out, random_below(-180, 180), 6); }},
    {"ipv4",
     [](std::string& out) {
       // The first three parts are drawn in separate statements because C++ leaves the order of
       // evaluating arguments open. This way the draws follow the order of the address.
       const auto a = between(1, 254);
       const auto b = between(0, 254);
       const auto c = between(0, 254);
       append_formatted(out, "{}.{}.{}.{}", a, b, c, between(1, 254));
     }},
    {"url",
     [](std::string& out) {
       out += "https://";
       out += pick_word(kMailDomains);
       out.push_back('/');
       out += pick_word(kFillerWords);
     }},
    {"domain", append_word_of<kMailDomains>},
    {"color", [](std::string& out) { append_formatted(out, "#{:06x}", between(0, 0xFFFFFF)); }},
    {"image",
     [](std::string& out) {
       append_service_base(out, kImageServiceSetting, kImageServiceBase);
       append_formatted(out, "/seed/{}/640/480", between(1, 99999));
     }},
    {"avatar",
     [](std::string& out) {
       append_service_base(out, kAvatarServiceSetting, kAvatarServiceBase);
       out += "/150?u=";
       out += random_uuid();
     }},
    {"password", append_password},
    {"creditCard",
     [](std::string& out) {
       // Sixteen digits in all: the fixed 4 with three more, then three groups of four.
       out.push_back('4');
       append_digits(out, 3);
       for (int group = 0; group < 3; ++group) {
         out.push_back(' ');
         append_digits(out, 4);
       }
     }},
    {"iban",
     [](std::string& out) {
       out += "BR";
       append_digits(out, 27);
     }},
    {"cpf", append_cpf},
    {"cnpj", append_cnpj},
};

// Built once, at the first lookup. The keys view the string literals in kFakes, which last as long
// as the program, so they need no copies.
const std::unordered_map<std::string_view, FakeKind>& fake_kinds() {
  static const std::unordered_map<std::string_view, FakeKind> kinds = [] {
    std::unordered_map<std::string_view, FakeKind> by_name;
    for (std::size_t i = 0; i < std::size(kFakes); ++i)
      by_name.emplace(kFakes[i].kind, static_cast<FakeKind>(i));
    return by_name;
  }();
  return kinds;
}

}  // namespace

std::string slugify_name(std::string_view name) {
  std::string out;
  append_slug(out, name);
  return out;
}

FakeKind find_fake_kind(std::string_view kind) {
  const auto& kinds = fake_kinds();
  const auto found = kinds.find(kind);
  return found == kinds.end() ? kNoFakeKind : found->second;
}

// The index is not checked here: `kind` must come from find_fake_kind and must not be kNoFakeKind,
// which callers test first.
void append_fake(std::string& out, FakeKind kind) {
  kFakes[kind].append(out);
}

// An unknown kind gives no value at all, which a caller can tell from an empty text.
std::optional<std::string> generate_fake(std::string_view kind) {
  const FakeKind found = find_fake_kind(kind);
  if (found == kNoFakeKind) return std::nullopt;
  std::string out;
  append_fake(out, found);
  return out;
}

}  // namespace quorvelin::templates
