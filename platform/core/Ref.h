/*
 * Pairs a raw pointer with the target's shared life token and checks the token on each read, so a
 * handle may outlive its object.
 */
#pragma once
#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

namespace gm {

// Weak handle to an engine object: reads as null once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->Life();
  }
  // Goes through Get(), so a handle whose target is already dead converts to a null one.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return life_ && life_->alive.load(std::memory_order_acquire) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Compares what the handles read as now, so two handles to different destroyed objects are
  // equal.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace gm
