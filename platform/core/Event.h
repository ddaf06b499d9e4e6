#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"

namespace gm {

// A multicast delegate. Handlers run synchronously in subscription order; adding or removing during a raise
// applies from the next raise (each raise walks a snapshot). A handler is identified by (target, method), so
// "remove, then add" subscribes once. Handlers whose target is a destroyed engine object are dropped.
// Add and Remove are safe from any thread (copy-on-write list under a short lock).
template <class... Args>
class Event {
 public:
  using Function = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <class C>
  void Add(C* target, void (C::*method)(Args...)) {
    Key key = MakeKey(target, method);
    if (!target) return;
    Insert(
        key, [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
        LifeOf(target));
  }
  template <class C>
  void Remove(C* target, void (C::*method)(Args...)) {
    Erase(MakeKey(target, method));
  }

  void Add(void (*fn)(Args...)) {
    if (!fn) return;
    Insert(MakeKey<Event>(nullptr, fn), fn, nullptr);
  }
  void Remove(void (*fn)(Args...)) { Erase(MakeKey<Event>(nullptr, fn)); }

  // A callable without identity; the returned id removes it. With an owner, it is dropped once the owner
  // is destroyed.
  uint64_t Subscribe(Function fn, const Object* owner = nullptr) {
    Key key;
    key.id = nextId_.fetch_add(1);
    Insert(key, std::move(fn), owner ? owner->Life() : nullptr);
    return key.id;
  }
  void Unsubscribe(uint64_t id) {
    if (!id) return;
    Key key;
    key.id = id;
    Erase(key);
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = list_;
    }
    if (!snapshot) return;
    bool dead = false;
    for (const Handler& h : *snapshot) {
      if (h.life && !h.life->alive.load(std::memory_order_acquire)) {
        dead = true;
        continue;
      }
      h.fn(args...);
    }
    if (dead) const_cast<Event*>(this)->PruneDead();
  }
  void operator()(Args... args) const { Raise(args...); }

  void Clear() {
    std::lock_guard lock(mutex_);
    list_.reset();
  }
  // Live handlers only.
  size_t Count() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    if (list_)
      for (auto& h : *list_)
        if (!h.life || h.life->alive.load()) ++n;
    return n;
  }

 private:
  struct Key {
    const void* target = nullptr;
    std::array<unsigned char, 32> method{};
    uint64_t id = 0;
    bool operator==(const Key&) const = default;
  };
  struct Handler {
    Key key;
    Function fn;
    std::shared_ptr<LifeToken> life;
  };
  using List = std::vector<Handler>;

  template <class C, class M>
  static Key MakeKey(const C* target, M method) {
    static_assert(sizeof(M) <= 32);
    Key key;
    key.target = target;
    std::memcpy(key.method.data(), &method, sizeof(M));
    return key;
  }
  template <class C>
  static std::shared_ptr<LifeToken> LifeOf(C* target) {
    if constexpr (std::is_base_of_v<Object, C>)
      return static_cast<const Object*>(target)->Life();
    else
      return nullptr;
  }

  void Insert(const Key& key, Function fn, std::shared_ptr<LifeToken> life) {
    std::lock_guard lock(mutex_);
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    next->push_back(Handler{key, std::move(fn), std::move(life)});
    list_ = std::move(next);
  }
  void Erase(const Key& key) {
    std::lock_guard lock(mutex_);
    if (!list_) return;
    auto next = std::make_shared<List>(*list_);
    // Removes the last matching subscription, as a multicast delegate does.
    for (auto it = next->rbegin(); it != next->rend(); ++it) {
      if (it->key == key) {
        next->erase(std::next(it).base());
        break;
      }
    }
    list_ = std::move(next);
  }
  void PruneDead() {
    std::lock_guard lock(mutex_);
    if (!list_) return;
    auto next = std::make_shared<List>(*list_);
    std::erase_if(*next, [](const Handler& h) { return h.life && !h.life->alive.load(); });
    list_ = std::move(next);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  inline static std::atomic<uint64_t> nextId_{1};
};

}  // namespace gm
