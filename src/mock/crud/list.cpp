/*
 * Answers a list request in three steps: filter the collection, sort what is left, cut out one
 * page. Until the page is copied, the steps pass around plain pointers to the stored items, so the
 * collection must not change during the call. The working vectors belong to the collection's
 * scratch and are cleared here but keep their capacity, so two lists of one collection must not
 * run at once.
 */
#include "mock/crud/list.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "mock/crud/canonical_reader.h"
#include "mock/crud/collection.h"
#include "mock/template/unicode.h"
#include "text/ascii.h"

namespace quorvelin::mock {

namespace {

constexpr std::string_view kSort = "_sort";
constexpr std::string_view kOrder = "_order";
constexpr std::string_view kPage = "_page";
constexpr std::string_view kLimit = "_limit";

// A decimal unsigned integer: digits after at most one "+", nothing else, no overflow.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so that value never wraps: after 1844674407370955161 a digit 5
    // still gives the maximum, while a 6 is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

const std::string* query_value(const TextMap& query, std::string_view name) {
  auto found = query.find(std::string(name));
  return found == query.end() ? nullptr : &found->second;
}

// The query's filters, read once for the whole list.
struct Filters {
  // The values are pointers into the query map, which must outlive the filters.
  std::vector<std::pair<std::string, const std::string*>> fields;  // quoted name, value
  std::optional<std::string> lowered_search;                       // "q", not empty

  explicit Filters(const TextMap& query) {
    for (const auto& [name, value] : query) {
      if (name == kSort || name == kOrder || name == kPage || name == kLimit) continue;
      if (name == "q") {
        // An empty "q" sets no search and is not taken for a field filter either.
        if (!value.empty()) lowered_search = templates::to_lower(value);
      } else {
        fields.emplace_back(quoted_name(name), &value);
      }
    }
  }

  // An item must match every field filter as well as the search. The search runs over the whole
  // stored text, so it finds member names too, not just values.
  bool pass(std::string_view item) const {
    for (const auto& [quoted, value] : fields) {
      auto member = member_value(item, quoted);
      if (!member || !value_text_equals(*member, *value)) return false;
    }
    // The stored text is the item's compact JSON text.
    if (lowered_search && templates::to_lower(item).find(*lowered_search) == std::string::npos)
      return false;
    return true;
  }
};

// A missing member, or one whose text is empty, keeps the rank Empty. `storage` is a deque because
// growing it at the end leaves its strings where they are, and earlier keys may hold views into
// them.
SortKey sort_key(std::string_view item, const std::string& quoted_field, std::size_t position,
                 std::deque<std::string>& storage) {
  SortKey key;
  key.position = position;
  auto member = member_value(item, quoted_field);
  if (!member) return key;
  if (auto number = number_value(*member)) {
    key.rank = SortKey::Number;
    key.number = *number;
    return key;
  }
  key.text = value_text_view(*member, storage);
  if (!key.text.empty()) key.rank = SortKey::Text;
  return key;
}

bool sort_key_less(const SortKey& a, const SortKey& b) {
  // The rank decides first, so a number is never compared with a text. Two Empty keys both have an
  // empty text and count as equal, which leaves them in collection order.
  if (a.rank != b.rank) return a.rank < b.rank;
  if (a.rank == SortKey::Number) return a.number < b.number;
  return a.text < b.text;  // byte order; a prefix sorts first
}

// Sorts `keys` stably as std::stable_sort would, but merges its runs through `buffer`, which the
// scratch keeps, instead of taking a buffer of its own for each list.
void stable_sort_keys(std::vector<SortKey>& keys, std::vector<SortKey>& buffer) {
  const std::size_t count = keys.size();
  constexpr std::size_t kRun = 8;
  // Sorts runs of eight by insertion; the merges below then double the run width on each pass.
  for (std::size_t start = 0; start < count; start += kRun) {
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(std::min(start + kRun, count));
    for (auto next = first + 1; next < last; ++next)  // after its equals: stable
      std::rotate(std::upper_bound(first, next, *next, sort_key_less), next, next + 1);
  }
  if (buffer.size() < count) buffer.resize(count);  // only written before it is read
  SortKey* from = keys.data();
  SortKey* to = buffer.data();
  for (std::size_t width = kRun; width < count; width *= 2) {
    for (std::size_t low = 0; low < count; low += 2 * width) {
      // Both bounds are clamped to count, so a run without a partner is just copied. With 20 keys
      // the first pass merges 0-8 with 8-16 and copies 16-20, and the second merges 0-16 with
      // 16-20.
      const std::size_t middle = std::min(low + width, count);
      const std::size_t high = std::min(low + 2 * width, count);
      std::merge(from + low, from + middle, from + middle, from + high, to + low, sort_key_less);
    }
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in the buffer: 10 keys take one pass and are
  // copied back, 20 take two and are already in place.
  if (from != keys.data()) std::copy(from, from + count, keys.data());
}

// Any other order text, or none, means ascending.
bool is_descending(const std::string* order) {
  return order && order->size() == 4 && text::equals_ignoring_ascii_case(*order, "desc");
}

// Clamps instead of wrapping, so that a huge page number lands past the end of the list rather
// than back on some early page. Testing `a` first avoids dividing by zero on page 1.
std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
    return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

CrudResult list_items(CrudCollection& collection, const TextMap& query) {
  const Filters filters(query);
  ListScratch& scratch = collection.list_scratch();
  std::vector<const ItemText*>& kept = scratch.kept;
  kept.clear();
  collection.for_each([&](const ItemText& item) {
    if (filters.pass(item.view())) kept.push_back(&item);
  });
  // Taken before paging, since the header reports all matches and not the page's length.
  const std::size_t total = kept.size();

  if (const std::string* field = query_value(query, kSort)) {
    const std::string quoted = quoted_name(*field);
    std::deque<std::string> storage;
    std::vector<SortKey>& keys = scratch.keys;
    keys.clear();
    for (std::size_t i = 0; i < kept.size(); ++i)
      keys.push_back(sort_key(kept[i]->view(), quoted, i, storage));
    stable_sort_keys(keys, scratch.merged);
    std::vector<const ItemText*>& sorted = scratch.sorted;
    sorted.clear();
    for (const SortKey& key : keys) sorted.push_back(kept[key.position]);
    keys.clear();  // its views go with `storage`
    // Reversing a stable ascending sort also reverses ties: items a=1, b=2, c=1 come as a, c, b
    // ascending and as b, c, a descending.
    if (is_descending(query_value(query, kOrder))) std::reverse(sorted.begin(), sorted.end());
    kept.swap(sorted);
  }

  std::size_t first = 0;
  std::size_t end = kept.size();
  const std::string* limit_text = query_value(query, kLimit);
  // Without a readable limit the page parameter has no effect and the whole list is returned. A
  // limit of 0 gives an empty page that still carries the total.
  if (auto limit = limit_text ? parse_unsigned(*limit_text) : std::nullopt) {
    const std::string* page_text = query_value(query, kPage);
    std::uint64_t page = page_text ? parse_unsigned(*page_text).value_or(1) : 1;
    if (page == 0) page = 1;
    const std::uint64_t skip = saturating_multiply(page - 1, *limit);
    // With 25 items and a limit of 10, page 3 covers 20 to 25; page 9 would skip 80, is clamped to
    // 25 and comes out empty.
    first = static_cast<std::size_t>(std::min<std::uint64_t>(skip, kept.size()));
    end = first + static_cast<std::size_t>(std::min<std::uint64_t>(*limit, kept.size() - first));
  }

  std::vector<ItemText> page;
  page.reserve(end - first);
  // Copying takes a reference to each text, so the page stays valid when the collection later
  // changes; the raw pointers would not.
  for (std::size_t i = first; i < end; ++i) page.push_back(*kept[i]);
  kept.clear();
  CrudResult result{200, {}, std::move(page)};
  result.headers.emplace_back("X-Total-Count", std::to_string(total));
  result.headers.emplace_back("Access-Control-Expose-Headers", "X-Total-Count");
  return result;
}

}  // namespace quorvelin::mock
