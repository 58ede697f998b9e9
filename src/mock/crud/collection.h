#pragma once
// The items of one CRUD route, as changed by requests since they were seeded: each kept as its
// canonical compact JSON text (canonical.h), in collection order, with an index of their ids.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "mock/crud/ids.h"
#include "mock/crud/item_text.h"

namespace quorvelin::mock {

struct ListScratch;

class CrudCollection {
 public:
  CrudCollection();
  CrudCollection(const CrudCollection&) = delete;
  CrudCollection& operator=(const CrudCollection&) = delete;
  // A large collection (seed or items) hands its memory back to the system when it goes (reset,
  // seeded again, server stop), also the end of the arena that glibc would keep (see
  // platform::ReleasingFrees).
  ~CrudCollection();

  // The route's crudData the items were seeded from.
  const std::string& seed_text() const { return seed_text_; }
  // Replaces the items with the elements of `seed_text` (none when it is no JSON array).
  void seed(const std::string& seed_text);

  // Reads ids from the member `field` from now on.
  void use_id_field(const std::string& field);
  const CrudIdIndex& ids() const { return ids_; }

  // The place of the first item whose id is `id`.
  std::optional<std::size_t> locate(const std::string& id) const { return ids_.first_place(id); }
  const ItemText& at(std::size_t place) const { return places_[place]; }

  void append(ItemText item);
  // `item` carries the same id as the one it replaces.
  void replace(std::size_t place, ItemText item);
  void erase(std::size_t place);

  // Calls `visit(item)` for every item in collection order.
  template <class Visit>
  void for_each(Visit visit) const {
    for (const ItemText& item : places_)
      if (!item.empty()) visit(item);
  }
  std::size_t size() const { return places_.size() - holes_; }

  // Where its lists work (list.h).
  ListScratch& list_scratch();

  // The configuration and route whose seed text the items were last found to match. A
  // configuration never changes once made, so the same one needs no second comparison (of a
  // large seed, one costs more than the request).
  std::weak_ptr<const void> checkedConfig;
  const void* checkedRoute = nullptr;

 private:
  bool large() const;
  // Lets the seed and the items go.
  void drop();
  void compact();

  std::string seed_text_;
  // An erased item leaves a hole, so that a delete moves no other item and their places stay
  // what the index says; holes are closed up when they outnumber the items.
  std::vector<ItemText> places_;
  std::size_t holes_ = 0;
  std::size_t item_bytes_ = 0;  // of the items' texts
  CrudIdIndex ids_;
  std::unique_ptr<ListScratch> list_scratch_;
};

}  // namespace quorvelin::mock
