#pragma once
#include <optional>
#include <string>
#include <utility>

#include "game/core/Data.h"
#include "platform/core/Event.h"

namespace Gearmend {

// A persisted, observable value bound to one preference key. It reads the store once, caches the value and
// writes every change through at once (into the open transaction, if any). One instance per key: two would
// keep separate caches. A transaction undone by an exception makes every cache read the store again.
template <class T>
class Property {
 public:
  Property(std::string dataKey, T defaultValue)
      : _dataKey(std::move(dataKey)), _defaultValue(defaultValue), _minValue(), _maxValue() {}
  Property(std::string dataKey, T defaultValue, T minValue, T maxValue)
      : _dataKey(std::move(dataKey)),
        _defaultValue(defaultValue),
        _minValue(minValue),
        _maxValue(maxValue),
        _clamped(true) {}
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  // Handlers get the new value; a handler added or removed during a notification counts from the next one.
  gm::Event<T> OnValueChange;

  // Reading never writes: a missing key yields the default until the first write.
  T Value() {
    if (!Fresh()) {
      _value = Data::Load<T>(_dataKey, _defaultValue);
      _generation = Data::Generation();
    }
    return *_value;
  }

  // Clamps (when bounded), then stores and notifies unless the cache already holds the value. The
  // comparison is against the cache only, so a write before any read always stores.
  void SetValue(T v) {
    if (_clamped) {
      if (v < _minValue)
        v = _minValue;
      else if (_maxValue < v)
        v = _maxValue;
    }
    if (Fresh() && *_value == v) return;
    _value = v;
    _generation = Data::Generation();
    Data::Save<T>(_dataKey, v);
    OnValueChange.Raise(v);
  }

  // Bounds the property from now on, for an owner that learns the bounds after creating it.
  void SetBounds(T minValue, T maxValue) {
    _minValue = minValue;
    _maxValue = maxValue;
    _clamped = true;
  }

  const std::string& DataKey() const { return _dataKey; }

 private:
  bool Fresh() const { return _value && _generation == Data::Generation(); }

  std::string _dataKey;
  T _defaultValue;
  T _minValue;
  T _maxValue;
  std::optional<T> _value;
  uint64_t _generation = 0;
  bool _clamped = false;
};

}  // namespace Gearmend
