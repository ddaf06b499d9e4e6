#pragma once
#include <utility>

#include "platform/core/Event.h"

namespace Halvix {

// An observable value: setting a different value raises ValueChanged with the new one.
template <class T>
class SmartProperty {
 public:
  SmartProperty() = default;
  explicit SmartProperty(T value) : value_(std::move(value)) {}
  SmartProperty(const SmartProperty&) = delete;
  SmartProperty& operator=(const SmartProperty&) = delete;

  const T& Value() const { return value_; }
  void SetValue(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    ValueChanged.Raise(value_);
  }

  gm::Event<const T&> ValueChanged;

 private:
  T value_{};
};

}  // namespace Halvix
