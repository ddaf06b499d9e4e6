#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "kit/halvix/core/TypeInfo.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix::Utility {

// Classes by name, over the TypeRegistry: configuration names the class of a view, a storage or a source.
class ReflectionUtility {
 public:
  // By full name or a former name; null when unknown (GetType also logs a warning).
  static const TypeInfo* GetType(std::string_view name);
  static const TypeInfo* TryGetType(std::string_view name) { return TypeRegistry::Find(name); }

  static std::shared_ptr<void> CreateInstance(const TypeInfo* type) {
    return type ? type->CreateRaw() : nullptr;
  }
  static std::shared_ptr<void> CreateInstance(std::string_view name) {
    return CreateInstance(TryGetType(name));
  }
  // Null when unknown, abstract, or not a B.
  template <class B>
  static std::shared_ptr<B> CreateInstance(std::string_view name) {
    const TypeInfo* type = TryGetType(name);
    return type ? type->CreateAs<B>() : nullptr;
  }

  // Every registered class that derives from or implements base (base itself included when registered).
  static std::vector<const TypeInfo*> GetInheritingTypes(std::type_index base) {
    return TypeRegistry::InheritingTypes(base);
  }
  template <class B>
  static std::vector<const TypeInfo*> GetInheritingTypes() {
    return GetInheritingTypes(typeid(B));
  }

  // The registered full name of a class, else the compiler's name for it.
  static std::string NameOf(std::type_index type);
  static std::string NameOf(const std::type_info& type) { return NameOf(std::type_index(type)); }
};

}  // namespace Halvix::Utility
