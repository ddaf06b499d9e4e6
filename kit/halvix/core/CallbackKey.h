#pragma once
#include <array>
#include <atomic>
#include <compare>
#include <cstdint>
#include <cstring>

namespace Halvix::Utility {

// What makes two delayed callbacks "the same callback": a member function on a target, a free function,
// or a key handed out for a callable that has no identity of its own.
class CallbackKey {
 public:
  CallbackKey() = default;

  template <class C>
  static CallbackKey Of(const C* target, void (C::*method)()) {
    static_assert(sizeof(method) <= sizeof(std::array<unsigned char, 32>));
    CallbackKey key;
    key.target_ = target;
    std::memcpy(key.method_.data(), &method, sizeof(method));
    return key;
  }
  static CallbackKey Of(void (*function)()) {
    CallbackKey key;
    std::memcpy(key.method_.data(), &function, sizeof(function));
    return key;
  }
  static CallbackKey Unique() {
    static std::atomic<uint64_t> next{1};
    CallbackKey key;
    key.id_ = next.fetch_add(1);
    return key;
  }

  bool IsEmpty() const { return *this == CallbackKey(); }
  auto operator<=>(const CallbackKey&) const = default;
  bool operator==(const CallbackKey&) const = default;

 private:
  const void* target_ = nullptr;
  std::array<unsigned char, 32> method_{};
  uint64_t id_ = 0;
};

}  // namespace Halvix::Utility
