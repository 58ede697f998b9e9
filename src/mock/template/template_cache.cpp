/*
 * Looks a text up and stores it in two separate locked steps, with compilation between them
 * outside the lock, so a slow compile does not hold up other threads. A list in order of use owns
 * the entries, an index finds them by text, and a running weight tells when to evict from the
 * back.
 */
#include "mock/template/template_cache.h"

#include <functional>

namespace quorvelin::templates {

std::shared_ptr<const CompiledTemplate> TemplateCache::get(std::string_view text) {
  // Hashing a large body is the costly part; it happens outside the lock.
  const Key key{text, std::hash<std::string_view>{}(text)};
  if (auto cached = find(key)) return cached;
  std::shared_ptr<const CompiledTemplate> compiled = compile_template(text);
  if (compiled->weight <= limits_.max_weight / 4) keep(key, compiled);
  return compiled;
}

std::shared_ptr<const CompiledTemplate> TemplateCache::find(const Key& key) {
  std::lock_guard lock(mutex_);
  const auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // Moving the node keeps its iterator valid, so the index needs no update.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->compiled;
}

void TemplateCache::keep(const Key& key, const std::shared_ptr<const CompiledTemplate>& compiled) {
  std::lock_guard lock(mutex_);
  // Another thread may have compiled the same text meanwhile; one copy is enough.
  if (index_.contains(key)) return;
  entries_.push_front(Entry{compiled, key.hash});
  try {
    // The key must view the entry's own text, since the caller's may be gone after the call.
    index_.emplace(Key{compiled->text, key.hash}, entries_.begin());
  } catch (...) {
    entries_.pop_front();
    throw;
  }
  weight_ += compiled->weight;
  while (entries_.size() > limits_.max_entries || weight_ > limits_.max_weight) {
    const Entry& oldest = entries_.back();
    // The index entry goes first, because its key views text that the list entry keeps alive.
    index_.erase(Key{oldest.compiled->text, oldest.hash});
    weight_ -= oldest.compiled->weight;
    entries_.pop_back();
  }
}

std::size_t TemplateCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t TemplateCache::weight() const {
  std::lock_guard lock(mutex_);
  return weight_;
}

TemplateCache& shared_template_cache() {
  static TemplateCache cache;
  return cache;
}

}  // namespace quorvelin::templates
