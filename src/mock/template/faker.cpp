#include "mock/template/faker.h"

#include <fmt/format.h>

#include <chrono>
#include <span>
#include <unordered_map>

#include "mock/template/clock.h"
#include "mock/template/faker_tables.h"
#include "mock/template/random.h"
#include "mock/template/unicode.h"

namespace quorvelin::templates {
namespace {

using namespace faker_tables;

template <class Table>
auto pick_word(const Table& table) {
  return table[static_cast<std::size_t>(random_unsigned(0, table.size() - 1))];
}

std::int64_t between(std::int64_t low, std::int64_t high) {
  return random_int(low, high);
}

std::string random_digits(int count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + between(0, 9)));
  return out;
}

std::string fake_words(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back(' ');
    out += pick_word(kFillerWords);
  }
  return out;
}

std::string fake_sentence() {
  return capitalize_first(fake_words(static_cast<int>(between(6, 13)))) + ".";
}

std::string fake_date_offset(int low_days, int high_days) {
  const auto offset =
      std::chrono::days(between(low_days, high_days)) + std::chrono::seconds(between(0, 86399));
  // From the next whole second, so that the written time keeps the bounds: a past date stays
  // before now and a future one at least a day after it.
  return rfc3339_seconds(std::chrono::ceil<std::chrono::seconds>(Clock::now()) + offset);
}

// Fixed decimals without exponent: 153.07, -12.500000.
std::string fixed(double value, int decimals) {
  return fmt::format("{:.{}f}", value, decimals);
}

std::string cpf() {
  int digits[11];
  for (int i = 0; i < 9; ++i) digits[i] = static_cast<int>(between(0, 9));
  for (int check = 9; check <= 10; ++check) {
    int sum = 0;
    for (int i = 0; i < check; ++i) sum += digits[i] * (check + 1 - i);
    const int digit = sum * 10 % 11;
    digits[check] = digit == 10 ? 0 : digit;
  }
  std::string d;
  for (int digit : digits) d.push_back(static_cast<char>('0' + digit));
  return fmt::format("{}.{}.{}-{}", d.substr(0, 3), d.substr(3, 3), d.substr(6, 3), d.substr(9));
}

std::string fake_cnpj() {
  int digits[14] = {};
  for (int i = 0; i < 8; ++i) digits[i] = static_cast<int>(between(0, 9));
  digits[11] = 1;  // branch 0001: the head office
  constexpr int kWeights[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  for (int check = 12; check <= 13; ++check) {
    // The first check digit uses the weights from 5, the second from 6.
    const int* weights = kWeights + (13 - check);
    int sum = 0;
    for (int i = 0; i < check; ++i) sum += digits[i] * weights[i];
    const int r = sum % 11;
    digits[check] = r < 2 ? 0 : 11 - r;
  }
  std::string d;
  for (int digit : digits) d.push_back(static_cast<char>('0' + digit));
  return fmt::format("{}.{}.{}/{}-{}", d.substr(0, 2), d.substr(2, 3), d.substr(5, 3),
                     d.substr(8, 4), d.substr(12));
}

std::string full_name() {
  return fmt::format("{} {}", pick_word(kGivenNames), pick_word(kSurnames));
}

std::string fake_password() {
  std::string out;
  for (int i = 0; i < 14; ++i) out.push_back(pick_word(kPasswordAlphabet));
  return out;
}

using Generator = std::string (*)();

const std::unordered_map<std::string_view, Generator>& generators() {
  static const std::unordered_map<std::string_view, Generator> table = {
      {"firstName", [] { return std::string(pick_word(kGivenNames)); }},
      {"lastName", [] { return std::string(pick_word(kSurnames)); }},
      {"fullName", full_name},
      {"name", full_name},
      {"username",
       [] { return fmt::format("{}{}", slugify_name(pick_word(kGivenNames)), between(10, 9998)); }},
      {"email",
       [] {
         return fmt::format("{}.{}{}@{}", slugify_name(pick_word(kGivenNames)),
                            slugify_name(pick_word(kSurnames)), between(1, 99),
                            pick_word(kMailDomains));
       }},
      {"phone",
       [] {
         return fmt::format("+55 {} 9{}-{}", between(11, 98), random_digits(4), random_digits(4));
       }},
      {"word", [] { return std::string(pick_word(kFillerWords)); }},
      {"words", [] { return fake_words(static_cast<int>(between(2, 5))); }},
      {"sentence", fake_sentence},
      {"paragraph",
       [] {
         const auto count = between(3, 5);
         std::string out;
         for (std::int64_t i = 0; i < count; ++i) {
           if (i > 0) out.push_back(' ');
           out += fake_sentence();
         }
         return out;
       }},
      {"street", [] { return std::string(pick_word(kStreets)); }},
      {"city", [] { return std::string(pick_word(kCities)); }},
      {"state", [] { return std::string(pick_word(kStates)); }},
      {"country", [] { return std::string(pick_word(kCountries).name); }},
      {"countryCode", [] { return std::string(pick_word(kCountries).code); }},
      {"zipCode", [] { return fmt::format("{}-{}", random_digits(5), random_digits(3)); }},
      {"address",
       [] {
         return fmt::format("{}, {} - {}", pick_word(kStreets), between(1, 2999),
                            pick_word(kCities));
       }},
      {"company",
       [] { return fmt::format("{} {}", pick_word(kCompanyNames), pick_word(kCompanySuffixes)); }},
      {"jobTitle", [] { return std::string(pick_word(kJobTitles)); }},
      {"department", [] { return std::string(pick_word(kDepartments)); }},
      {"product",
       [] {
         return fmt::format("{} {} {}", pick_word(kProductAdjectives), pick_word(kProductMaterials),
                            pick_word(kProductNouns));
       }},
      {"price", [] { return fixed(random_below(1, 2000), 2); }},
      {"number", [] { return std::to_string(between(0, 999)); }},
      {"boolean", [] { return std::string(random_bool() ? "true" : "false"); }},
      {"uuid", random_uuid},
      {"pastDate", [] { return fake_date_offset(-365, -1); }},
      {"date", [] { return fake_date_offset(-365, -1); }},
      {"futureDate", [] { return fake_date_offset(1, 365); }},
      {"latitude", [] { return fixed(random_below(-90, 90), 6); }},
      {"longitude", [] { return fixed(random_below(-180, 180), 6); }},
      {"ipv4",
       [] {
         return fmt::format("{}.{}.{}.{}", between(1, 254), between(0, 254), between(0, 254),
                            between(1, 254));
       }},
      {"url",
       [] {
         return fmt::format("https://{}/{}", pick_word(kMailDomains), pick_word(kFillerWords));
       }},
      {"domain", [] { return std::string(pick_word(kMailDomains)); }},
      {"color", [] { return fmt::format("#{:06x}", between(0, 0xFFFFFF)); }},
      {"image",
       [] { return fmt::format("{}/seed/{}/640/480", kImageServiceBase, between(1, 99999)); }},
      {"avatar", [] { return fmt::format("{}/150?u={}", kAvatarServiceBase, random_uuid()); }},
      {"password", fake_password},
      {"creditCard",
       [] {
         return fmt::format("4{} {} {} {}", random_digits(3), random_digits(4), random_digits(4),
                            random_digits(4));
       }},
      {"iban", [] { return fmt::format("BR{}{}", random_digits(2), random_digits(25)); }},
      {"cpf", cpf},
      {"cnpj", fake_cnpj},
  };
  return table;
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

}  // namespace

std::string slugify_name(std::string_view name) {
  const std::string lower = to_lower(name);
  std::string out;
  out.reserve(lower.size());
  for (std::size_t offset = 0; offset < lower.size();) {
    const CodePoint c = code_point_at(lower, offset);
    offset += c.length;
    const bool ascii_alphanumeric =
        (c.value >= 'a' && c.value <= 'z') || (c.value >= '0' && c.value <= '9');
    if (ascii_alphanumeric) {
      out.push_back(static_cast<char>(c.value));
    } else if (char letter = unaccented(c.value)) {
      out.push_back(letter);
    } else {
      out.push_back('.');
    }
  }
  return out;
}

std::optional<std::string> generate_fake(std::string_view kind) {
  const auto& table = generators();
  const auto generator = table.find(kind);
  if (generator == table.end()) return std::nullopt;
  return generator->second();
}

}  // namespace quorvelin::templates
