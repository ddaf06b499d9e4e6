#pragma once
#include <memory>
#include <utility>

namespace Gearmend {

// A value embedded in components and assets: either a constant of its own or a shared variable asset.
template <class T, class V>
class BaseReference {
 public:
  BaseReference() = default;
  explicit BaseReference(T value) : constantValue(std::move(value)) {}
  explicit BaseReference(std::shared_ptr<V> v) : useConstant(false), variable(std::move(v)) {}

  bool useConstant = true;
  T constantValue{};
  std::shared_ptr<V> variable;

  // A reference that points at a variable but has none reads and writes its constant instead.
  T Value() const { return useConstant || !variable ? constantValue : variable->Value(); }
  void SetValue(T v) {
    if (useConstant || !variable)
      constantValue = v;
    else
      variable->SetValue(v);
  }
  const std::shared_ptr<V>& Variable() const { return variable; }
  operator T() const { return Value(); }
};

}  // namespace Gearmend
