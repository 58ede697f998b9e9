#pragma once
// Compiled templates kept by their text, so that a mock response rendered again and again is read
// only once. Bounded by count and by weight; the least recently used go first. Thread-safe.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "mock/template/compiled_template.h"

namespace quorvelin::templates {

class TemplateCache {
 public:
  struct Limits {
    std::size_t max_entries = 512;
    std::size_t max_weight = 32u << 20;  // a template heavier than a quarter of it is not kept
  };

  TemplateCache() = default;
  explicit TemplateCache(Limits limits) : limits_(limits) {}

  // The compiled form of `text`, compiled now when the cache does not hold it.
  std::shared_ptr<const CompiledTemplate> get(std::string_view text);

  std::size_t size() const;
  std::size_t weight() const;

 private:
  struct Key {
    std::string_view text;  // views into the entry's own copy, or into the caller's text
    std::size_t hash;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const { return key.hash; }
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const {
      return a.hash == b.hash && a.text == b.text;
    }
  };
  struct Entry {
    std::shared_ptr<const CompiledTemplate> compiled;
    std::size_t hash;
  };
  using Entries = std::list<Entry>;  // most recent first

  std::shared_ptr<const CompiledTemplate> find(const Key& key);
  void keep(const Key& key, const std::shared_ptr<const CompiledTemplate>& compiled);

  Limits limits_;
  mutable std::mutex mutex_;  // nothing done under it leaves state half-changed on a throw
  Entries entries_;
  std::unordered_map<Key, Entries::iterator, KeyHash, KeyEqual> index_;
  std::size_t weight_ = 0;
};

// The cache the renderer uses.
TemplateCache& shared_template_cache();

}  // namespace quorvelin::templates
