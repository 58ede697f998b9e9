#include "mock/crud/collection.h"

#include <optional>
#include <utility>

#include "mock/crud/canonical.h"
#include "mock/crud/list.h"
#include "platform/memory.h"

namespace quorvelin::mock {

namespace {

// A collection of this much text takes megabytes, kept by the allocator once freed.
constexpr std::size_t kLargeText = 1 << 20;

}  // namespace

bool CrudCollection::large() const {
  return seed_text_.size() + item_bytes_ >= kLargeText;
}

CrudCollection::CrudCollection() = default;

CrudCollection::~CrudCollection() {
  if (!large()) return;
  platform::ReleasingFrees releasing;
  drop();
}

void CrudCollection::drop() {
  places_ = {};
  holes_ = 0;
  item_bytes_ = 0;
  ids_ = CrudIdIndex{};
  list_scratch_.reset();
  seed_text_ = std::string();
}

void CrudCollection::seed(const std::string& seed_text) {
  {
    std::optional<platform::ReleasingFrees> releasing;
    if (large()) releasing.emplace();
    drop();
  }
  seed_text_ = seed_text;
  if (auto items = canonical_elements(seed_text)) places_ = std::move(*items);
  for (const ItemText& item : places_) item_bytes_ += item.view().size();
  // Reading a large seed frees megabytes of growing buffers among the items it keeps, where the
  // arena holds on to them; which arena that is depends on the thread, and so would what stays.
  if (large()) platform::release_free_memory();
}

ListScratch& CrudCollection::list_scratch() {
  if (!list_scratch_) list_scratch_ = std::make_unique<ListScratch>();
  return *list_scratch_;
}

void CrudCollection::use_id_field(const std::string& field) {
  if (!ids_.built_for(field)) ids_.rebuild(field, places_);
}

void CrudCollection::append(ItemText item) {
  item_bytes_ += item.view().size();
  places_.push_back(std::move(item));
  ids_.add(places_.back().view(), places_.size() - 1);
}

void CrudCollection::replace(std::size_t place, ItemText item) {
  item_bytes_ += item.view().size();
  item_bytes_ -= places_[place].view().size();
  places_[place] = std::move(item);
}

void CrudCollection::erase(std::size_t place) {
  ids_.remove(places_[place].view(), place, places_);
  item_bytes_ -= places_[place].view().size();
  places_[place] = ItemText{};
  ++holes_;
  if (holes_ > places_.size() / 2) compact();
}

void CrudCollection::compact() {
  std::vector<std::size_t> moved_to(places_.size());
  std::size_t kept = 0;
  for (std::size_t place = 0; place < places_.size(); ++place) {
    moved_to[place] = kept;
    if (!places_[place].empty()) places_[kept++] = std::move(places_[place]);
  }
  places_.resize(kept);
  places_.shrink_to_fit();
  holes_ = 0;
  ids_.renumber(moved_to);
}

}  // namespace quorvelin::mock
