/*
 * Draws fake values by kind name and holds them against a pattern, with extra range, date and
 * check-digit tests where a pattern is too weak. The check-digit validators are written out here
 * and tested on known numbers first, so a later failure points at the generated value. Other tests
 * reach the same generator through templates, where an unknown kind renders as nothing. The
 * picture addresses depend on environment variables shared by the whole process, so the test that
 * sets them also removes them again.
 */
#include "mock/template/faker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <string>

#include "mock/template/random.h"
#include "mock/template/template.h"

namespace quorvelin::templates {
namespace {

// Keeps the ASCII digits and drops punctuation: "529.982.247-25" becomes "52998224725".
std::string digits_of(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

bool valid_cpf(const std::string& formatted) {
  const std::string d = digits_of(formatted);
  if (d.size() != 11) return false;
  // Each check digit covers all digits before it, so the second one also covers the first. Weights
  // run down to 2, from 10 and then from 11. For 529.982.247-25 the first sum is 295, and 2950 %
  // 11 = 2; the second is 347, and 3470 % 11 = 5. The final % 10 turns a remainder of 10 into 0.
  for (int check = 9; check <= 10; ++check) {
    int sum = 0;
    for (int i = 0; i < check; ++i) sum += (d[i] - '0') * (check + 1 - i);
    if ((sum * 10 % 11) % 10 != d[check] - '0') return false;
  }
  return true;
}

bool valid_cnpj(const std::string& formatted) {
  const std::string d = digits_of(formatted);
  // Guards the fixed indexes below, which reach d[13].
  if (d.size() != 14) return false;
  const int first[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const int second[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  auto check = [&](const int* weights, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += (d[i] - '0') * weights[i];
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not digits, so both become 0. For
    // 11.222.333/0001-81 the sums are 102 and 120, with remainders 3 and 10, which give 8 and 1.
    return r < 2 ? 0 : 11 - r;
  };
  return check(first, 12) == d[12] - '0' && check(second, 13) == d[13] - '0';
}

std::chrono::system_clock::time_point parse_rfc3339(const std::string& text) {
  // Zeroed first because strptime fills only the fields it reads. timegm then takes them as UTC;
  // mktime would shift the result by the machine's time zone. A failed parse is not reported, so
  // callers match the text against its pattern beforehand.
  std::tm fields{};
  strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &fields);
  return std::chrono::system_clock::from_time_t(timegm(&fields));
}

TEST(Faker, CheckDigitValidatorsAgreeWithKnownNumbers) {
  EXPECT_TRUE(valid_cpf("529.982.247-25"));
  EXPECT_FALSE(valid_cpf("529.982.247-26"));
  EXPECT_TRUE(valid_cnpj("11.222.333/0001-81"));
  EXPECT_FALSE(valid_cnpj("11.222.333/0001-82"));
}

TEST(Faker, EveryKindHasItsForm) {
  seed_thread_random(7);
  // std::regex works on single bytes here, so the two bytes of "ã" join the class separately. The
  // "+" is what lets a name such as "João" match.
  const std::string name = "[A-Z][a-zã]+";
  const std::string domain = R"((example\.(com|org|net)|mail\.example|inbox\.example))";
  const std::string digit = R"(\d)";
  struct Kind {
    const char* name;
    std::string pattern;
  };
  // The patterns must match the whole value. They fix the form only: "price" would admit 0.00 and
  // "ipv4" 999, which the checks in the loop rule out. The password class leaves out l, o, I, O, 0
  // and 1.
  const Kind kinds[] = {
      {"firstName", "[A-ZJ][a-zã]+"},
      {"lastName", name},
      {"fullName", "[A-Z][a-zã]+ [A-Z][a-z]+"},
      {"name", "[A-Z][a-zã]+ [A-Z][a-z]+"},
      {"username", R"([a-z]+\d{2,4})"},
      {"email", R"([a-z]+\.[a-z]+\d{1,2}@)" + domain},
      {"phone", R"(\+55 [1-9]\d 9\d{4}-\d{4})"},
      {"word", "[a-z]+"},
      {"words", "[a-z]+( [a-z]+){1,4}"},
      {"sentence", R"([A-Z][a-z]*( [a-z]+){5,12}\.)"},
      {"paragraph", R"([A-Z][a-z]*( [a-z]+){5,12}\.( [A-Z][a-z]*( [a-z]+){5,12}\.){2,4})"},
      {"street", "(Rua|Avenida|Main|Oak|Maple|Sunset|Park) .+"},
      {"city", ".+"},
      {"state", "[A-Z]{2}"},
      {"country", "[A-Z][a-z]+( [A-Z][a-z]+)?"},
      {"countryCode", "[A-Z]{2}"},
      {"zipCode", R"(\d{5}-\d{3})"},
      {"address", R"(.+, ([1-9]\d{0,3}) - .+)"},
      {"company", R"(.+ (Inc|LLC|Ltda|S\.A\.|Group|Labs|Tech))"},
      {"jobTitle", "[A-Z][A-Za-z ]+"},
      {"department", "[A-Z][a-z]+"},
      {"product", "[A-Z][a-z]+ [A-Z][a-z]+ [A-Z][a-z]+"},
      {"price", R"(\d{1,4}\.\d{2})"},
      {"number", R"(0|[1-9]\d{0,2})"},
      {"boolean", "true|false"},
      {"uuid", "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
      {"pastDate", R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"},
      {"date", R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"},
      {"futureDate", R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"},
      {"latitude", R"(-?\d{1,2}\.\d{6})"},
      {"longitude", R"(-?\d{1,3}\.\d{6})"},
      {"ipv4", R"(([1-9]\d{0,2})\.(\d{1,3})\.(\d{1,3})\.([1-9]\d{0,2}))"},
      {"url", "https://" + domain + "/[a-z]+"},
      {"domain", domain},
      {"color", "#[0-9a-f]{6}"},
      {"image", R"(https://picsum\.photos/seed/[1-9]\d{0,4}/640/480)"},
      {"avatar",
       R"(https://i\.pravatar\.cc/150\?u=[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})"},
      {"password", "[a-km-np-zA-HJ-NP-Z2-9!@#$%]{14}"},
      {"creditCard", R"(4\d{3} \d{4} \d{4} \d{4})"},
      {"iban", R"(BR\d{27})"},
      {"cpf", R"(\d{3}\.\d{3}\.\d{3}-\d{2})"},
      {"cnpj", R"(\d{2}\.\d{3}\.\d{3}/0001-\d{2})"},
  };
  // Adding a kind to the table means raising this number; a row lost by mistake fails here.
  EXPECT_EQ(std::size(kinds), 42u);
  for (const Kind& kind : kinds) {
    const std::regex pattern(kind.pattern);
    std::set<std::string> seen;
    for (int draw = 0; draw < 300; ++draw) {
      // Taken before the draw, so the date windows below are measured from a moment no later than
      // the one the value was made from.
      const auto before = std::chrono::system_clock::now();
      const std::optional<std::string> value = generate_fake(kind.name);
      ASSERT_TRUE(value) << kind.name;
      // Asserted rather than expected, because the checks below convert parts of the text to
      // numbers and dates and need its form to be right.
      ASSERT_TRUE(std::regex_match(*value, pattern)) << kind.name << ": " << *value;
      seen.insert(*value);
      const std::string k = kind.name;
      if (k == "cpf") {
        EXPECT_TRUE(valid_cpf(*value)) << *value;
      }
      if (k == "cnpj") {
        EXPECT_TRUE(valid_cnpj(*value)) << *value;
      }
      if (k == "pastDate" || k == "date") {
        EXPECT_LT(parse_rfc3339(*value), before) << *value;
        EXPECT_GE(parse_rfc3339(*value), before - std::chrono::days(366)) << *value;
      }
      if (k == "futureDate") {
        EXPECT_GE(parse_rfc3339(*value), before + std::chrono::days(1)) << *value;
        EXPECT_LE(parse_rfc3339(*value), before + std::chrono::days(367)) << *value;
      }
      if (k == "ipv4") {
        std::smatch parts;
        std::regex_match(*value, parts, pattern);
        // The pattern already keeps the first and last parts from being 0; this caps all four at
        // 254.
        for (int i = 1; i <= 4; ++i) EXPECT_LE(std::stoi(parts[i]), 254) << *value;
      }
      if (k == "price") {
        const double price = std::stod(*value);
        EXPECT_TRUE(price >= 1 && price <= 2000) << *value;
      }
      if (k == "latitude") {
        EXPECT_LE(std::abs(std::stod(*value)), 90) << *value;
      }
      if (k == "longitude") {
        EXPECT_LE(std::abs(std::stod(*value)), 180) << *value;
      }
    }
    const std::string k = kind.name;
    // Out of 300 draws at least five must differ, except for "boolean", which has just two values.
    EXPECT_GE(seen.size(), k == "boolean" ? 2u : 5u) << kind.name << " hardly varies";
  }
}

TEST(Faker, PictureServicesAreSettings) {
  struct Case {
    const char* kind;
    const char* setting;
    const char* configured;
    const char* starts;
    const char* default_start;
  };
  // The first configured address ends in a slash and the second does not, yet both must yield
  // exactly one slash before the rest of the path.
  const Case cases[] = {
      {"image", "QUORVELIN_FAKER_IMAGE_URL", "http://127.0.0.1:8080/",
       "http://127.0.0.1:8080/seed/", "https://picsum.photos/seed/"},
      {"avatar", "QUORVELIN_FAKER_AVATAR_URL", "https://faces.test",
       "https://faces.test/150?u=", "https://i.pravatar.cc/150?u="},
  };
  for (const Case& c : cases) {
    ::setenv(c.setting, c.configured, 1);
    // The variable is read at each draw, so a new setting takes effect at once. A missing value
    // becomes "", which fails the prefix checks below.
    const std::string configured = generate_fake(c.kind).value_or("");
    ::setenv(c.setting, "", 1);
    const std::string empty_setting = generate_fake(c.kind).value_or("");
    ::unsetenv(c.setting);
    EXPECT_TRUE(configured.starts_with(c.starts)) << configured;
    EXPECT_TRUE(empty_setting.starts_with(c.default_start)) << "an empty setting is the default";
  }
}

TEST(Faker, UnknownKindsGiveNothing) {
  // Kind names are matched exactly: neither letter case nor a trailing blank is forgiven.
  for (const char* kind : {"", "FullName", "nope", "email ", "Email"})
    EXPECT_FALSE(generate_fake(kind)) << kind;
  const Json context = {{"request", Json::object()}};
  EXPECT_EQ(render_template(&context, "[{{faker.FullName}}{{faker.}}{{faker.nope}}]"), "[]");
  EXPECT_NE(render_template(&context, "{{faker.email}}").find('@'), std::string::npos);
  // A faker path is never looked up in the context.
  const Json shadow = {{"faker", {{"email", "x"}}}};
  EXPECT_NE(render_template(&shadow, "{{faker.email}}"), "x");
}

TEST(Faker, SlugifyDropsAccentsAndOddCharacters) {
  EXPECT_EQ(slugify_name("João"), "joao");
  // The blank, the "ü" and the hyphen each become one dot, while "Â", "Ç" and "é" fold to plain
  // letters. Not every accented letter is folded, then.
  EXPECT_EQ(slugify_name("Ângela Müller-Çé"), "angela.m.ller.ce");
  EXPECT_EQ(slugify_name("Ôtão Í Ú"), "otao.i.u");
  EXPECT_EQ(slugify_name("ABC9"), "abc9");
}

TEST(Faker, KindsDrawIndependentlyWithinOneTemplate) {
  const Json context = {{"request", Json::object()}};
  bool differed = false;
  for (int i = 0; i < 20 && !differed; ++i) {
    const std::string two = render_template(&context, "{{faker.uuid}} {{faker.uuid}}");
    // A UUID has 36 characters, so the blank is at index 36 and the second value starts at 37.
    differed = two.substr(0, 36) != two.substr(37);
  }
  EXPECT_TRUE(differed);
}

}  // namespace
}  // namespace quorvelin::templates
