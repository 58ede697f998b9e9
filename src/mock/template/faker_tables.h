#pragma once
// The word tables of the fake-data generator.

#include <array>
#include <string_view>

namespace quorvelin::templates::faker_tables {

using std::string_view_literals::operator""sv;

inline constexpr std::array kGivenNames = {
    "Ana"sv,      "Bruno"sv,   "Carla"sv, "Daniel"sv,  "Eduarda"sv, "Felipe"sv,  "Gabriela"sv,
    "Henrique"sv, "Isabela"sv, "João"sv,  "Larissa"sv, "Lucas"sv,   "Mariana"sv, "Pedro"sv,
    "Rafaela"sv,  "Thiago"sv,  "Alice"sv, "Oliver"sv,  "Emma"sv,    "Liam"sv,    "Sophia"sv,
    "Noah"sv,     "Mia"sv,     "James"sv, "Olivia"sv,  "Ethan"sv,   "Ava"sv,     "Lucia"sv};

inline constexpr std::array kSurnames = {
    "Silva"sv,   "Santos"sv,  "Oliveira"sv, "Souza"sv,  "Rodrigues"sv, "Ferreira"sv, "Alves"sv,
    "Pereira"sv, "Lima"sv,    "Gomes"sv,    "Costa"sv,  "Ribeiro"sv,   "Martins"sv,  "Carvalho"sv,
    "Smith"sv,   "Johnson"sv, "Williams"sv, "Brown"sv,  "Jones"sv,     "Garcia"sv,   "Miller"sv,
    "Davis"sv,   "Wilson"sv,  "Anderson"sv, "Taylor"sv, "Moore"sv};

inline constexpr std::array kFillerWords = {
    "lorem"sv,        "ipsum"sv,   "dolor"sv,   "sit"sv,    "amet"sv,    "consectetur"sv,
    "adipiscing"sv,   "elit"sv,    "sed"sv,     "do"sv,     "eiusmod"sv, "tempor"sv,
    "incididunt"sv,   "ut"sv,      "labore"sv,  "et"sv,     "dolore"sv,  "magna"sv,
    "aliqua"sv,       "enim"sv,    "minim"sv,   "veniam"sv, "quis"sv,    "nostrud"sv,
    "exercitation"sv, "ullamco"sv, "laboris"sv, "nisi"sv};

inline constexpr std::array kStreets = {
    "Rua das Flores"sv,   "Avenida Paulista"sv, "Rua Augusta"sv,        "Main Street"sv,
    "Oak Avenue"sv,       "Maple Drive"sv,      "Rua XV de Novembro"sv, "Avenida Brasil"sv,
    "Sunset Boulevard"sv, "Park Lane"sv};

inline constexpr std::array kCities = {
    "São Paulo"sv,    "Rio de Janeiro"sv, "Belo Horizonte"sv, "Curitiba"sv,      "Porto Alegre"sv,
    "Recife"sv,       "Salvador"sv,       "Fortaleza"sv,      "Florianópolis"sv, "Lisbon"sv,
    "New York"sv,     "London"sv,         "Berlin"sv,         "Tokyo"sv,         "Toronto"sv,
    "Buenos Aires"sv, "Madrid"sv,         "Paris"sv,          "Sydney"sv,        "Austin"sv};

inline constexpr std::array kStates = {"SP"sv, "RJ"sv, "MG"sv, "PR"sv, "RS"sv, "PE"sv,
                                       "BA"sv, "CE"sv, "SC"sv, "CA"sv, "NY"sv, "TX"sv};

struct Country {
  std::string_view name;
  std::string_view code;
};

inline constexpr std::array<Country, 12> kCountries = {{{"Brazil", "BR"},
                                                        {"United States", "US"},
                                                        {"Portugal", "PT"},
                                                        {"Germany", "DE"},
                                                        {"Japan", "JP"},
                                                        {"Canada", "CA"},
                                                        {"Argentina", "AR"},
                                                        {"Spain", "ES"},
                                                        {"France", "FR"},
                                                        {"United Kingdom", "GB"},
                                                        {"Australia", "AU"},
                                                        {"Mexico", "MX"}}};

// Fictional companies.
inline constexpr std::array kCompanyNames = {
    "Lumen"sv,        "Blue Harbor"sv, "Pinewood"sv,   "Solstice"sv,    "Ironbark"sv,
    "Vela"sv,         "Cedro Verde"sv, "Aurora"sv,     "Bright Path"sv, "Tucano"sv,
    "Granite Peak"sv, "Maré Alta"sv,   "Silverline"sv, "Kestrel"sv};

inline constexpr std::array kCompanySuffixes = {"Inc"sv,   "LLC"sv,  "Ltda"sv, "S.A."sv,
                                                "Group"sv, "Labs"sv, "Tech"sv};

inline constexpr std::array kJobTitles = {"Software Engineer"sv,
                                          "Product Manager"sv,
                                          "Designer"sv,
                                          "Data Analyst"sv,
                                          "DevOps Engineer"sv,
                                          "QA Engineer"sv,
                                          "Engineering Manager"sv,
                                          "CTO"sv,
                                          "Sales Executive"sv,
                                          "Support Specialist"sv};

inline constexpr std::array kDepartments = {"Electronics"sv, "Books"sv,  "Clothing"sv,
                                            "Home"sv,        "Garden"sv, "Toys"sv,
                                            "Sports"sv,      "Beauty"sv, "Grocery"sv};

inline constexpr std::array kProductAdjectives = {"Ergonomic"sv,   "Smart"sv,     "Rustic"sv,
                                                  "Sleek"sv,       "Practical"sv, "Gorgeous"sv,
                                                  "Intelligent"sv, "Handmade"sv};

inline constexpr std::array kProductMaterials = {"Steel"sv,   "Wooden"sv,  "Cotton"sv,
                                                 "Plastic"sv, "Granite"sv, "Leather"sv};

inline constexpr std::array kProductNouns = {"Chair"sv, "Keyboard"sv, "Shirt"sv, "Table"sv,
                                             "Lamp"sv,  "Shoes"sv,    "Mouse"sv};

// Domains reserved for examples, so that generated addresses never reach a real mailbox or site.
inline constexpr std::array kMailDomains = {"example.com"sv, "example.org"sv, "example.net"sv,
                                            "mail.example"sv, "inbox.example"sv};

inline constexpr std::string_view kPasswordAlphabet =
    "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%";

// Where the "image" and "avatar" kinds point unless a setting names other services: public
// services that answer "/seed/{seed}/640/480" and "/150?u={id}" with a picture.
inline constexpr std::string_view kImageServiceSetting = "QUORVELIN_FAKER_IMAGE_URL";
inline constexpr std::string_view kImageServiceBase = "https://picsum.photos";
inline constexpr std::string_view kAvatarServiceSetting = "QUORVELIN_FAKER_AVATAR_URL";
inline constexpr std::string_view kAvatarServiceBase = "https://i.pravatar.cc";

}  // namespace quorvelin::templates::faker_tables
