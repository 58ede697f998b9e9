#pragma once
// Holds exactly one object per type for the life of the process. Filled before the first call
// is delivered and only read afterwards, so reading takes no lock.

#include <cassert>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace quorvelin {

class StateStore {
 public:
  template <class T>
  void manage(std::shared_ptr<T> object) {
    auto [it, inserted] = objects_.emplace(std::type_index(typeid(T)), std::move(object));
    assert(inserted && "one object per type");
    if (inserted) order_.push_back(it->first);
  }

  template <class T>
  std::shared_ptr<T> shared() const {
    auto it = objects_.find(std::type_index(typeid(T)));
    assert(it != objects_.end() && "state registered at start-up");
    return std::static_pointer_cast<T>(it->second);
  }

  template <class T>
  T& get() const {
    return *shared<T>();
  }

  // Releases every object, newest first; only the shell does this, at the end.
  void clear() {
    while (!order_.empty()) {
      objects_.erase(order_.back());
      order_.pop_back();
    }
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
  std::vector<std::type_index> order_;
};

}  // namespace quorvelin
