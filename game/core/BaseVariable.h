#pragma once
#include <utility>

#include "platform/core/Asset.h"
#include "platform/core/Event.h"

namespace Gearmend {

// An editor-configured value that several components share. Not persisted; every write notifies, even an
// unchanged value.
template <class T>
class BaseVariable : public gm::Asset {
 public:
  explicit BaseVariable(T value = T(), bool resetWhileBuilding = false)
      : _value(std::move(value)), resetWhileBuilding(resetWhileBuilding) {}

  gm::Event<T> ValueChanged;

  T Value() const { return _value; }
  void SetValue(T v) {
    _value = v;
    ValueChanged.Raise(v);
  }
  bool ResetWhileBuilding() const { return resetWhileBuilding; }
  // Changes the value without notifying.
  virtual void ResetValue() = 0;

  operator T() const { return Value(); }

 protected:
  T _value;
  bool resetWhileBuilding;
};

}  // namespace Gearmend
