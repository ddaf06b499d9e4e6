#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Halvix::CrossPromo {

// A minimum priority queue that is stable: among equal priorities the one enqueued first leaves first. Keys
// are unique; the queue is small (waiting downloads), so operations scan.
template <class Key>
class StablePriorityQueue {
 public:
  void Enqueue(Key key, float priority) { items_.push_back({std::move(key), priority, next_++}); }
  std::optional<Key> Dequeue() {
    if (items_.empty()) return std::nullopt;
    size_t best = 0;
    for (size_t i = 1; i < items_.size(); ++i)
      if (Before(items_[i], items_[best])) best = i;
    Key key = std::move(items_[best].key);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(best));
    return key;
  }
  size_t Count() const { return items_.size(); }
  bool Contains(const Key& key) const { return Find(key) != nullptr; }
  std::optional<float> GetPriority(const Key& key) const {
    const Item* item = Find(key);
    return item ? std::optional<float>(item->priority) : std::nullopt;
  }
  // Keeps the key's place among equal priorities (its enqueue order).
  void UpdatePriority(const Key& key, float priority) {
    if (Item* item = const_cast<Item*>(Find(key))) item->priority = priority;
  }
  std::vector<Key> Keys() const {
    std::vector<Key> out;
    for (const auto& i : items_) out.push_back(i.key);
    return out;
  }
  void Clear() { items_.clear(); }

 private:
  struct Item {
    Key key;
    float priority;
    uint64_t order;
  };
  static bool Before(const Item& a, const Item& b) {
    return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
  }
  const Item* Find(const Key& key) const {
    for (const auto& i : items_)
      if (i.key == key) return &i;
    return nullptr;
  }
  std::vector<Item> items_;
  uint64_t next_ = 0;
};

}  // namespace Halvix::CrossPromo
